/*
 * Fills a freshly built, encrypted personnel database with generated employees and their side
 * records. generateArchive builds and opens the file, loads counties and photos, then in one
 * transaction replaces the department tree, reads the code tables and writes each employee,
 * followed at once by that person's contracts, salaries and other rows. Documents and change
 * history come afterwards, each in a transaction of its own, because they pick from the employees
 * already stored. One Random seeded from the options passes through all of it, so adding, dropping
 * or moving a draw changes what is generated after it. Dates also depend on the current day.
 */
#include "ArchiveGenerator.h"

#include "data/ChangeLog.h"

#include "admin/PasswordHash.h"
#include "tools/ascidnum.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/Transaction.h"
#include "data/Values.h"
#include "maintenance/DatabaseBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <random>

namespace qh::bench {

namespace {

// The lists are split at single spaces, so each literal piece that is continued ends in a space.
// Without it the last entry of one piece and the first of the next would merge into one, and a
// doubled space would add an empty entry that pick could return.
const QStringList kSurnames = QStringLiteral(
    "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 "
    "余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 欧阳 司马")
                                    .split(QLatin1Char(' '));
// A character listed twice, as 浩 is, is drawn twice as often as the others.
const QStringList kGivenChars = QStringLiteral(
    "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 玉 萍 红 娥 玲 芬 燕 彬 辉 鹏 建 国 文 "
    "斌 宇 浩 凯 俊 帅 晨 悦 欣 怡 佳 琪 雪 梅 琳 颖 倩 婷 宁 蕾 薇 瑶 璐 浩 然 子 轩 博 航 泽 睿 思 雨 涵 一 诺 嘉 "
    "晓 志 海 宏 东 春 秋 冬 林 森 峰 岩 波 涛 亮 光 荣 新 祥 福 安 康 德 仁 义 礼 智 信 忠 孝 云 飞 龙 凤 鑫 淼")
                                      .split(QLatin1Char(' '));
const QStringList kSchools = QStringLiteral(
    "北京大学 清华大学 复旦大学 浙江大学 南京大学 武汉大学 中山大学 四川大学 山东大学 吉林大学 厦门大学 湖南大学 "
    "郑州大学 河北工业大学 西安交通大学 华中科技大学 东北大学 重庆大学 兰州大学 市第一中学 市职业技术学院 省财经学校")
                                   .split(QLatin1Char(' '));
const QStringList kHobbies = QStringLiteral("读书 跑步 篮球 羽毛球 书法 摄影 旅游 音乐 象棋 游泳 登山 绘画 烹饪 钓鱼")
                                   .split(QLatin1Char(' '));
// The benchmarks filter by 技术研发中心 and search for 技术, so renaming that entry would leave them
// measuring empty results on a generated archive.
const QStringList kTopDepartments = QStringLiteral("总经理办公室 人力资源部 财务部 技术研发中心 市场营销部 生产制造部 质量管理部 后勤保障部")
                                          .split(QLatin1Char(' '));
const QStringList kSecondLevel = QStringLiteral("综合科 一科 二科 三科").split(QLatin1Char(' '));
const QStringList kThirdLevel = QStringLiteral("甲组 乙组 丙组").split(QLatin1Char(' '));
const QStringList kFourthLevel = QStringLiteral("一班 二班").split(QLatin1Char(' '));
const QStringList kCourses = QStringLiteral(
    "安全生产培训 新员工入职培训 质量体系培训 财务知识培训 办公软件培训 管理能力提升 消防演练 职业道德教育 外语培训 技能等级培训")
                                   .split(QLatin1Char(' '));
const QStringList kCertificates = QStringLiteral("会计从业资格证 电工证 叉车证 焊工证 驾驶证 计算机等级证书 英语等级证书 安全员证")
                                        .split(QLatin1Char(' '));
const QStringList kLeaveReasons = QStringLiteral("事假 病假 年休假 婚假 产假 探亲假 丧假").split(QLatin1Char(' '));

// The single source of chance for the generator. The standard fixes the engine's number sequence
// but leaves to the library how the distributions use it, so a seed repeats its data only with the
// same standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    // Both ends are included, and low must not exceed high. The distribution is built anew for
    // each call, so the engine is the only state carried from one draw to the next.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // The draw lies in [0, 1), so p = 0 gives false and p = 1 gives true. A number is consumed in
    // either case, which keeps later draws aligned when only a probability such as photoShare
    // changes.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    // The list must not be empty, since between(0, -1) breaks the distribution's precondition. The
    // result refers into the list and lives no longer than it does.
    template <class List>
    const auto &pick(const List &list) { return list[between(0, int(list.size()) - 1)]; }
    QDate dateBetween(const QDate &from, const QDate &to)
    {
        // When to lies before from, daysTo is negative and qMax turns the range into zero days, so
        // the result is from itself. Callers depend on this for people whose employment date falls
        // after today.
        return from.addDays(between(0, int(qMax<qint64>(0, from.daysTo(to)))));
    }
    // Built as text rather than as a number, so leading zeros survive and the length is exactly
    // count, even beyond the range of an integer.
    QString digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + between(0, 9));
        return s;
    }

private:
    std::mt19937_64 m_engine;
};


struct Region {
    QString code;
    QString fullName; // province + prefecture + county
};

// Returns an empty list when the table cannot be loaded; generateArchive turns that into an
// AppError before anything picks from the list.
QVector<Region> loadCounties(const QString &file)
{
    TRegionCodeTransArray table;
    QVector<Region> counties;
    if (!table.LoadRegionTable(file))
        return counties;
    for (const TRegionCodeTransRec &entry : table.entries()) {
        // Codes ending in 00 stand for provinces and prefectures, which are not valid as a
        // person's county: 130100 is skipped here, 130102 is kept. An entry whose name comes back
        // empty is left out as well.
        const QString name = entry.code.endsWith(QLatin1String("00")) ? QString() : table.RegionName(entry.code);
        if (!name.isEmpty())
            counties.append({entry.code, name});
    }
    return counties;
}

// Renders and encodes a small pool once; employees with a photo share these twelve images, so the
// cost of drawing and JPEG encoding does not grow with the number of employees.
QVector<QByteArray> makePhotos(Random &random)
{
    QVector<QByteArray> photos;
    for (int i = 0; i < 12; ++i) {
        QImage image(96, 128, QImage::Format_RGB32);
        image.fill(QColor(200 + random.between(0, 40), 215 + random.between(0, 30), 235));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor cloth(random.between(20, 120), random.between(30, 90), random.between(60, 160));
        // The shapes overlap, so their order matters: the shoulders come first, the face is
        // painted over them, and the hair over the face.
        p.setBrush(cloth);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(12, 88, 72, 70));
        p.setBrush(QColor(240, 205, 175));
        p.drawEllipse(QRect(28, 28, 40, 50));
        p.setBrush(QColor(30, 25, 20));
        // Qt counts these angles in sixteenths of a degree, starting at three o'clock, so 0 to 180
        // * 16 fills the upper half of the ellipse.
        p.drawChord(QRect(26, 22, 44, 34), 0, 180 * 16);
        // The painter has to be finished before the image is encoded, since it is still active on
        // the image until then.
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        photos << jpeg;
    }
    return photos;
}

// Table and column names cannot be bound as parameters and are put into the SQL text, so callers
// pass constants only. Ordering by id gives the list a fixed order, without which the same seed
// could pick different values.
QStringList codeValues(Database &db, const char *table, const char *column)
{
    const ResultSet rs = db.query(QStringLiteral("select %1 from %2 order by id").arg(QLatin1String(column), QLatin1String(table)));
    QStringList values;
    for (int r = 0; r < rs.rowCount(); ++r)
        values << rs.text(r, QLatin1String(column));
    return values;
}

// Replaces the starter tree with a tree of three to four levels; returns every path.
QStringList buildDepartments(Database &db, Random &random)
{
    db.exec(QStringLiteral("delete from department_set"));
    Statement insert(db, QStringLiteral(
        "insert into department_set (id, pid, department, department_bak, haschild) values (?,?,?,?,?)"));
    // Collects full paths, which is what an employee's Department holds, and includes the inner
    // nodes, so people are also placed directly in a top department. The fixed levels give 8 + 32
    // + 96 = 136 paths; each third-level node that goes deeper adds two more.
    QStringList paths;
    int id = 0;
    // Ids run from 1 in depth-first order, and pid 0 marks a top node. department_bak takes only
    // the direct parent and the name, such as 财务部/一科, not the whole path. The returned id must be
    // kept by the caller, because the counter moves on with the children.
    auto add = [&](int pid, const QString &name, const QString &parentName, bool hasChildren) {
        insert.reset();
        insert.bindAll({++id, pid, name, parentName + QLatin1Char('/') + name, hasChildren ? 1 : 0});
        insert.step();
        return id;
    };
    for (const QString &top : kTopDepartments) {
        const int topId = add(0, top, QStringLiteral("部门列表"), true);
        paths << top;
        for (const QString &second : kSecondLevel) {
            const int secondId = add(topId, second, top, true);
            paths << top + QLatin1Char('/') + second;
            for (const QString &third : kThirdLevel) {
                // Drawn before the row is written because haschild is stored with the node itself.
                // The loop below breaks on the same flag, so the column agrees with the children
                // actually inserted.
                const bool deeper = random.chance(0.3);
                const int thirdId = add(secondId, third, second, deeper);
                const QString thirdPath = top + QLatin1Char('/') + second + QLatin1Char('/') + third;
                paths << thirdPath;
                for (const QString &fourth : kFourthLevel) {
                    if (!deeper)
                        break;
                    add(thirdId, fourth, third, false);
                    paths << thirdPath + QLatin1Char('/') + fourth;
                }
            }
        }
    }
    return paths;
}

// Picks with repetition, so the same piece can appear on more than one line. The result has no
// trailing line break, and a count of zero gives an empty string.
QString lines(Random &random, const QStringList &pieces, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << random.pick(pieces);
    return out.join(QLatin1Char('\n'));
}

// The change history of years of work: edits of employees' items by a few
// operators, written through the history's own writer, so the chain is whole.
qint64 addHistory(Database &db, const GeneratorOptions &options, Random &random)
{
    const ResultSet people = db.query(QStringLiteral("select id, BID, Name from baseinfo order by id"));
    const QStringList operators = {QStringLiteral("管理员"), QStringLiteral("张敏"), QStringLiteral("李强")};
    // The history entry's field receives the caption shown to users, not the column name. The
    // captions are UTF-8 bytes, hence the fromUtf8 calls below.
    const struct {
        const char *field;
        const char *caption;
    } items[] = {{"Address", "家庭住址"}, {"Phone1", "联系电话"}, {"Mobile", "手机号码"}, {"Department", "部门"},
                 {"Business", "职务"},    {"Technical", "职称"},  {"Literacy", "文化程度"}, {"Marriage", "婚姻状况"}};
    const QDateTime start = QDateTime::currentDateTime().addYears(-3);
    // Kept in 64 bits because it is multiplied by n below before the division. With four entries
    // the times fall at 0, 1/4, 1/2 and 3/4 of the span, so the last one stays before now.
    const qint64 span = start.secsTo(QDateTime::currentDateTime());
    Transaction tx(db);
    changelog::Writer history(db);
    for (int n = 0; n < options.historyEntries; ++n) {
        const int row = random.between(0, people.rowCount() - 1);
        const auto &item = items[random.between(0, int(std::size(items)) - 1)];
        changelog::Entry entry;
        // In time order, as the program writes them.
        entry.at = start.addSecs(span * n / options.historyEntries).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        entry.operatorName = random.pick(operators);
        entry.command = QStringLiteral("修改");
        entry.table = QStringLiteral("baseinfo");
        entry.rowKey = QString::number(people.integer(row, QStringLiteral("id")));
        entry.bid = people.text(row, QStringLiteral("BID"));
        entry.name = people.text(row, QStringLiteral("Name"));
        entry.field = QString::fromUtf8(item.caption);
        // The running number n makes the old and new values of each entry distinct.
        entry.oldValue = QStringLiteral("原%1%2").arg(QString::fromUtf8(item.caption)).arg(n);
        entry.newValue = QStringLiteral("新%1%2").arg(QString::fromUtf8(item.caption)).arg(n);
        history.append(entry);
    }
    tx.commit();
    return options.historyEntries;
}

// Scanned documents of current employees, their bytes streamed in as the
// program writes them; a third expire within two years.
qint64 addDocuments(Database &db, const GeneratorOptions &options, Random &random)
{
    const ResultSet people = db.query(QStringLiteral("select id from baseinfo where sflz=0 order by id"));
    const QStringList kinds = codeValues(db, "fujian_set", "fujianlx");
    // The size is widened before the multiplication so that large documents do not overflow an
    // int. The random filling happens once, and the one buffer serves every document.
    QByteArray bytes(qint64(options.documentKb) * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(random.between(0, 255));
    const QDate today = QDate::currentDate();
    Transaction tx(db);
    // zeroblob reserves the content at its full length without building it in memory. SQLite's
    // incremental writing cannot change the length of a blob, so the size bound here has to equal
    // the number of bytes streamed in afterwards.
    Statement insert(db, QStringLiteral("insert into fujian (PID, Kind, Title, Expiry, FileName, FileSize, AddedBy, "
                                                 "AddedDate, Content) values (?, ?, ?, ?, ?, ?, '管理员', ?, zeroblob(?))"));
    for (int n = 0; n < options.documents; ++n) {
        const qint64 person = people.integer(random.between(0, people.rowCount() - 1), QStringLiteral("id"));
        const QString kind = random.pick(kinds);
        // The range starts 30 days back, so some of the dated documents have already expired.
        const QDate expiry = random.chance(0.33) ? today.addDays(random.between(-30, 730)) : QDate();
        insert.reset();
        insert.bindAll({person, kind, QStringLiteral("%1 %2").arg(kind).arg(n + 1), values::dateText(expiry),
                        QStringLiteral("scan%1.pdf").arg(n + 1), bytes.size(),
                        values::dateText(random.dateBetween(today.addYears(-3), today)), bytes.size()});
        insert.step();
        // Each file differs from the others in its first bytes.
        const QByteArray stamp = QByteArray::number(n).rightJustified(16, '0');
        bytes.replace(0, stamp.size(), stamp);
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        // lastInsertRowId names the row just stepped, so no other insert on this connection may
        // come between the two.
        db.writeBlob(QStringLiteral("fujian"), QStringLiteral("Content"), db.lastInsertRowId(), source, bytes.size());
    }
    tx.commit();
    return options.documents;
}

} // namespace

GeneratorReport generateArchive(const QString &file, const GeneratorOptions &options)
{
    QElapsedTimer timer;
    timer.start();
    // The database is created and reopened with the same key. The timer is already running, so the
    // reported seconds cover this step too.
    buildDeliveredDatabase(options.deliverDir, file, defaultDatabaseKey(), HashCost::Interactive);
    auto db = Database::open(file, defaultDatabaseKey());
    Random random(options.seed);
    GeneratorReport report;

    const QVector<Region> counties = loadCounties(QDir(options.deliverDir).filePath(QStringLiteral("regioncode.dat")));
    if (counties.isEmpty())
        throw AppError(QStringLiteral("regioncode.dat not found in %1").arg(options.deliverDir));
    const QVector<QByteArray> photos = makePhotos(random);

    // Holds the department tree, the employees and their side records together. Without it SQLite
    // would commit each insert on its own, which is far slower.
    Transaction tx(*db);
    // Runs before the employees are written, since they take their departments from the returned
    // paths.
    const QStringList departments = buildDepartments(*db, random);
    const QStringList nations = codeValues(*db, "nation_set", "nation");
    const QStringList marriages = codeValues(*db, "marriage_set", "hyzk");
    const QStringList polities = codeValues(*db, "polity_set", "polity");
    const QStringList literacies = codeValues(*db, "literacy_set", "literacy");
    const QStringList specialties = codeValues(*db, "specialty_set", "specialty");
    const QStringList technicals = codeValues(*db, "technical_set", "technical");
    const QStringList businesses = codeValues(*db, "business_set", "business");
    const QStringList worktypes = codeValues(*db, "worktype_set", "worktype");
    const QStringList reasons = codeValues(*db, "ligang_set", "ligang");

    // The statements are prepared once and reused for each row. Their parameters are positional,
    // so a column added or moved here needs the same change in the value list that is bound to it.
    Statement person(*db, QStringLiteral(
        "insert into baseinfo (id, BID, Name, Cym, Sex, Nation, BirthDate, NativePlace, Polity, PolityDate, Marriage, "
        "Address, Hukou, Literacy, Specialty, School, Bysj, CodeID, Phone1, Mobile, Email, Interest, JobDate, gl, "
        "EmployDate, bdwgl, Hkgk, hkgksj, hkqcsj, WorkType, Department, Technical, TechnicalDate, Business, "
        "BusinessDate, zzdjqk, jhsyqk, ndkhqk, Gongzi, Yiliao, Yanglao, Zhufang, grjl, jtcy, xljy, jckh, gzjl, dah, "
        "reguser, regdate, photo, p_type, sflz, df_scjfsj, df_ljjfcs) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement contract(*db, QStringLiteral(
        "insert into ldht (ID, BID, StartDate, EndDate, Start1, End1, Cizhi) values (?,?,?,?,?,?,?)"));
    Statement training(*db, QStringLiteral(
        "insert into peixun (ID, BID, Px_Name, Px_StartDate, Px_EndDate, Px_Score, Px_Money, Px_Memo) values (?,?,?,?,?,?,?,?)"));
    Statement certificate(*db, QStringLiteral(
        "insert into zhengjian (ID, BID, Z_Name, Z_ID, Z_Limit, Z_Fa, Z_Fu1, Z_GL) values (?,?,?,?,?,?,?,?)"));
    Statement salary(*db, QStringLiteral(
        "insert into gongzi (ID, BID, Gz1, Gz2, Gz3, Gz4, Gz5, Gz6, Gz7, Gz8, Gz9, Gz10, Gz11, Gz12) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement leave(*db, QStringLiteral(
        "insert into qingjia (ID, BID, Qjrq, Qjts, Yuanyin, Pizhunren, Xjrq, Zt) values (?,?,?,?,?,?,?,?)"));
    Statement dues(*db, QStringLiteral(
        "insert into dfgl (ID, BID, JF_StartDate, JF_EndDate, JF_Money, Pre_Jfsj, Ljjfcs, Bz) values (?,?,?,?,?,?,?,?)"));
    Statement transfer(*db, QStringLiteral(
        "insert into personchang (ID, BID, ChangDate, OldDeaPart, NewDeaPart, OldWorkType, NewWorkType, OldTech, "
        "NewTech, OldBuss, NewBuss, Operator, Memo) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement resignation(*db, QStringLiteral(
        "insert into lzda (ID, BID, LZ_Date, LZ_Dept1, LZ_GZ, LZ_ZW, LZ_ZC, LZ_YY, LZ_Reg) values (?,?,?,?,?,?,?,?,?)"));
    Statement post(*db, QStringLiteral(
        "insert into gangwei (ID, BID, G_XinZhi, G_Date, G_Shuming, G_Memo) values (?,?,?,?,?,?)"));
    Statement injury(*db, QStringLiteral(
        "insert into gongshang (ID, BID, Shang_Date, Shang_Degree, Xiuyang_Date, Hui_Degree, SG_Date) values (?,?,?,?,?,?,?)"));
    Statement reinstatement(*db, QStringLiteral(
        "insert into fzda (ID, BID, Lz_Date, Lz_Dept1, Lz_WorkType, Lz_Zw, Lz_Zc, Lz_Reson, LZ_Reg, Fz_Dept1, Fz_WorkType, "
        "Fz_Zc, Fz_Zw, Fz_Date, Fz_Reson, Fz_Reg) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // The reset comes first because SQLite refuses new bindings on a statement that has been
    // stepped and not reset. Rows written through here count as side records; employees are bound
    // separately and counted as people.
    auto run = [&report](Statement &st, const QVariantList &values) {
        st.reset();
        st.bindAll(values);
        st.step();
        ++report.sideRecords;
    };

    // Five percent come on top: 1000 employees give 50 former ones and a total of 1050. The number
    // width follows from the total, four digits here and six for 100,000 employees, so all numbers
    // are equally long and sort as text.
    const int former = qMax(0, int(options.employees * 0.05));
    const int total = options.employees + former;
    const int width = qMax(4, int(QString::number(total).size()));
    const QDate today = QDate::currentDate();
    // One id counter per side table, each starting at 1. resignationId also serves as the number
    // of former employees written so far.
    qint64 contractId = 0, trainingId = 0, certificateId = 0, salaryId = 0, leaveId = 0, duesId = 0, transferId = 0,
           resignationId = 0, postId = 0, injuryId = 0, reinstatementId = 0;
    for (int i = 1; i <= total; ++i) {
        // Former employees are spread through the registration order.
        const bool left = former > 0 && i % 21 == 0 && resignationId < former;
        const QString bid = QString::number(i).rightJustified(width, QLatin1Char('0'));
        const bool male = random.chance(0.52);
        const QString name = random.pick(kSurnames) + random.pick(kGivenChars) +
                             (random.chance(0.7) ? random.pick(kGivenChars) : QString());
        const QDate birth = random.dateBetween(QDate(1962, 1, 1), QDate(2004, 12, 31));
        const Region &region = random.pick(counties);
        QString seq = QString::number(random.between(0, 99)).rightJustified(2, QLatin1Char('0'));
        // The third digit of the sequence carries the sex, odd for men and even for women. A draw
        // of 3 gives 2 * 3 + 1 = 7 for a man, so 05 becomes 057.
        seq += QChar(u'0' + (male ? 2 * random.between(0, 4) + 1 : 2 * random.between(0, 4)));
        // Six digits of region, eight of birth date and three of sequence: 130102, 1985-03-07 and
        // 057 give 13010219850307057. The check function is handed eighteen characters, so a 0
        // holds the place of the character being computed.
        const QString first17 = region.code + birth.toString(QStringLiteral("yyyyMMdd")) + seq;
        const QString idNumber = first17 + IDCheckCharacter(first17 + QLatin1Char('0'));
        const QDate jobDate = random.dateBetween(birth.addYears(18), birth.addYears(24));
        // Employment begins no earlier than the first job and at most twelve years after it. For
        // the youngest people jobDate can lie after today; the range is then empty and employDate
        // equals jobDate.
        const QDate employDate = random.dateBetween(jobDate, qMin(jobDate.addYears(12), today));
        // The same text decides further down who gets dues rows, and 群众 decides who has no joining
        // date, so these literals must match the values in the code table.
        const QString polity = random.chance(0.3) ? QStringLiteral("中共党员") : random.pick(polities);
        const QString department = random.pick(departments);
        const QString worktype = random.pick(worktypes);
        const QString technical = random.pick(technicals);
        const QString business = random.pick(businesses);
        const bool hasPhoto = random.chance(options.photoShare);
        const QString regdate = values::dateText(employDate);
        const QString hkgk = random.chance(0.4) ? QStringLiteral("是") : QStringLiteral("否");
        person.reset();
        // A braced list is evaluated from left to right, so the draws happen in column order and
        // moving a value changes those after it. Dependent columns are kept in step: hkgksj is
        // filled only when hkgk is 是, photo and p_type are both set or both NULL, and sflz is 1
        // exactly for those who get a resignation row below. The two seniority values are plain
        // differences of calendar years.
        person.bindAll({
            i, bid, name, random.chance(0.05) ? random.pick(kSurnames) + random.pick(kGivenChars) : QString(),
            male ? QStringLiteral("男") : QStringLiteral("女"),
            random.chance(0.9) ? QStringLiteral("汉族") : random.pick(nations), values::dateText(birth),
            region.fullName.left(6), polity,
            polity == QStringLiteral("群众") ? QString() : values::dateText(random.dateBetween(birth.addYears(16), today)),
            random.pick(marriages),
            region.fullName + QStringLiteral("%1路%2号").arg(random.pick(kGivenChars)).arg(random.between(1, 300)),
            region.fullName, random.pick(literacies), random.pick(specialties), random.pick(kSchools),
            values::dateText(jobDate.addDays(-random.between(30, 90))), idNumber,
            QStringLiteral("0") + random.digits(2) + QLatin1Char('-') + random.digits(8),
            QStringLiteral("1") + QChar(u'3' + random.between(0, 6)) + random.digits(9),
            QStringLiteral("staff%1@qinghe.example").arg(i), random.pick(kHobbies), values::dateText(jobDate),
            today.year() - jobDate.year(), regdate, today.year() - employDate.year(), hkgk,
            hkgk == QStringLiteral("是") ? regdate : QString(), QString(), worktype, department, technical,
            values::dateText(random.dateBetween(employDate, today)), business,
            values::dateText(random.dateBetween(employDate, today)), QStringLiteral("试用期满，按期转正"),
            QStringLiteral("无违反计划生育情况"), random.chance(0.8) ? QStringLiteral("合格") : QStringLiteral("优秀"),
            QStringLiteral("6222") + random.digits(15), QStringLiteral("YB") + random.digits(10),
            QStringLiteral("YL") + random.digits(10), QStringLiteral("GJJ") + random.digits(9),
            QStringLiteral("%1年毕业于%2\n%3年参加工作\n%4年进入本单位")
                .arg(jobDate.year()).arg(random.pick(kSchools)).arg(jobDate.year()).arg(employDate.year()),
            QStringLiteral("父亲：%1%2\n母亲：%3%4").arg(name.left(1), random.pick(kGivenChars), random.pick(kSurnames),
                                                          random.pick(kGivenChars)),
            QStringLiteral("%1 %2").arg(random.pick(literacies), random.pick(specialties)),
            lines(random, {QStringLiteral("年度先进工作者"), QStringLiteral("优秀员工"), QStringLiteral("考核合格"),
                           QStringLiteral("技能竞赛三等奖")},
                  random.between(1, 3)),
            QStringLiteral("%1至今 本单位 %2").arg(employDate.year()).arg(business),
            QStringLiteral("DA") + bid, QStringLiteral("管理员"), regdate,
            hasPhoto ? QVariant(random.pick(photos)) : QVariant(), hasPhoto ? QStringLiteral("jpg") : QVariant(),
            left ? 1 : 0, QVariant(), QVariant()});
        person.step();
        ++report.people;

        // The number of rows is drawn once, in the loop's initializer. Each contract draws its own
        // start, so the contracts of one person are neither in date order nor kept from
        // overlapping.
        for (int c = random.between(1, 3); c > 0; --c) {
            const QDate start = random.dateBetween(employDate, today);
            run(contract, {++contractId, bid, values::dateText(start), values::dateText(start.addYears(3)),
                           random.chance(0.4) ? values::dateText(start.addYears(3)) : QString(),
                           random.chance(0.4) ? values::dateText(start.addYears(6)) : QString(), QString()});
        }
        for (int t = random.between(2, 4); t > 0; --t) {
            const QDate start = random.dateBetween(employDate, today);
            run(training, {++trainingId, bid, random.pick(kCourses), values::dateText(start),
                           values::dateText(start.addDays(random.between(1, 10))),
                           random.chance(0.7) ? QStringLiteral("合格") : QStringLiteral("优秀"),
                           double(random.between(0, 3000)), QString()});
        }
        if (random.chance(0.9)) {
            run(certificate, {++certificateId, bid, random.pick(kCertificates), random.digits(12),
                              QStringLiteral("%1年").arg(random.between(3, 6)), QStringLiteral("市人力资源和社会保障局"),
                              values::dateText(random.dateBetween(today, today.addYears(2))), QString()});
        }
        // Twelve yearly salary rows (one amount per month each), rising a little every year.
        int base = random.between(3000, 15000);
        for (int year = 0; year < 12; ++year) {
            // The id, the number and twelve amounts make up the fourteen parameters. The inserted
            // columns hold no year, so only the order of the ids tells the years apart.
            QVariantList pay{++salaryId, bid};
            for (int m = 0; m < 12; ++m)
                pay << double(base + random.between(-300, 800));
            run(salary, pay);
            base += random.between(0, 400);
        }
        for (int l = random.between(0, 2); l > 0; --l) {
            // Leave can begin up to 20 days ahead. The status follows from the end date: five days
            // that began three days ago end in two days and count as 未销假.
            const QDate from = random.dateBetween(today.addYears(-2), today.addDays(20));
            const int days = random.between(1, 15);
            run(leave, {++leaveId, bid, values::dateText(from), days, random.pick(kLeaveReasons),
                        random.pick(kSurnames) + random.pick(kGivenChars), values::dateText(from.addDays(days)),
                        from.addDays(days) < today ? QStringLiteral("已销假") : QStringLiteral("未销假")});
        }
        if (polity == QStringLiteral("中共党员")) {
            QString previous;
            for (int d = 0; d < random.between(1, 4); ++d) {
                // Quarters counted back from today: d = 0 starts twelve months ago and d = 3 three
                // months ago. Each row carries the start of the row before it, empty for the
                // first, and d as the number of earlier payments.
                const QDate from = today.addMonths(-3 * (4 - d));
                run(dues, {++duesId, bid, values::dateText(from), values::dateText(from.addMonths(3).addDays(-1)),
                           double(random.between(10, 90)), previous, d, QString()});
                previous = values::dateText(from);
            }
        }
        if (random.chance(0.1)) {
            // Only the department changes; work type, title and post are the same on both sides.
            // The new department is the one stored with the employee, so the transfer leads up to
            // the present state.
            run(transfer, {++transferId, bid, values::dateText(random.dateBetween(employDate, today)),
                           random.pick(departments), department, worktype, worktype, technical, technical, business,
                           business, QStringLiteral("管理员"), QStringLiteral("工作需要")});
        }
        // One or two posts held since joining.
        for (int g = random.between(1, 2); g > 0; --g) {
            run(post, {++postId, bid, random.chance(0.8) ? QStringLiteral("专职") : QStringLiteral("兼职"),
                       values::dateText(random.dateBetween(employDate, today)), business + QStringLiteral("岗"),
                       random.chance(0.2) ? QStringLiteral("竞聘上岗") : QString()});
        }
        if (random.chance(0.03)) {
            const QDate hurt = random.dateBetween(employDate, today);
            run(injury, {++injuryId, bid, values::dateText(hurt), random.chance(0.8) ? QStringLiteral("轻伤") : QStringLiteral("重伤"),
                         values::dateText(hurt.addDays(random.between(7, 90))),
                         random.chance(0.9) ? QStringLiteral("痊愈") : QStringLiteral("基本恢复"),
                         values::dateText(hurt.addDays(random.between(1, 5)))});
        }
        // A few current employees left once and came back.
        if (!left && random.chance(0.01)) {
            // For someone who joined less than a year ago the range is empty and the departure
            // falls on the employment date. The return comes at least one month after it.
            const QDate gone = random.dateBetween(employDate, today.addYears(-1));
            const QDate back = random.dateBetween(gone.addMonths(1), qMin(gone.addYears(2), today));
            // The order of the columns differs between the two halves: post before title for the
            // departure, title before post for the return. The swapped business and technical
            // values follow that.
            run(reinstatement, {++reinstatementId, bid, values::dateText(gone), random.pick(departments), worktype,
                                business, technical, random.pick(reasons), QStringLiteral("管理员"), department, worktype,
                                technical, business, values::dateText(back), QStringLiteral("工作需要"),
                                QStringLiteral("管理员")});
        }
        if (left) {
            // Incrementing resignationId here is what the test for former employees at the top of
            // the loop counts on, so each of them must get exactly one such row.
            run(resignation, {++resignationId, bid, values::dateText(random.dateBetween(employDate, today)), department,
                              worktype, business, technical, random.pick(reasons), QStringLiteral("管理员")});
        }
    }
    tx.commit();
    if (options.documents > 0)
        report.documents = addDocuments(*db, options, random);
    // Uses the same Random after the documents, so the employees are unaffected by either option,
    // but the history drawn for a seed depends on how many documents were made and how large they
    // are.
    if (options.historyEntries > 0)
        report.historyEntries = addHistory(*db, options, random);
    report.seconds = double(timer.elapsed()) / 1000.0;
    return report;
}

} // namespace qh::bench
