#include "CliCommands.h"

#include "admin/OperatorRules.h"
#include "app/NavigationTree.h"
#include "app/PersonnelColumns.h"
#include "archive/RecordCard.h"
#include "archive/TDBGridToExcel.h"
#include "report/ReportEngine.h"
#include "archive/ascidnum.h"
#include "data/BaseSettings.h"
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include "data/ItemCaptions.h"
#include "maintenance/ExitBackup.h"
#include "ui/UiBackend.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace qh::cli {

namespace {

// Messages of the shared rules (the exporter's, for example) go to standard error;
// nothing waits for a user.
class ConsoleBackend final : public ui::UiBackend {
public:
    explicit ConsoleBackend(QTextStream &err) : m_err(err), m_previous(ui::setBackend(this)) {}
    ~ConsoleBackend() override { ui::setBackend(m_previous); }

    void showMessage(QWidget *, ui::MsgIcon, const QString &, const QString &text) override { m_err << text << "\n"; }
    bool ask(QWidget *, const QString &, const QString &text) override
    {
        m_err << text << "\n";
        return false;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    int runModal(QDialog *) override { return 0; }
    bool openUrl(const QUrl &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void requestEnd() override {}

private:
    QTextStream &m_err;
    ui::UiBackend *m_previous;
};

// Options of the form --name VALUE (repeatable) and the remaining positional arguments.
struct Arguments {
    QMultiMap<QString, QString> options;
    QStringList positional;
    bool help = false;

    QString option(const QString &name) const { return options.value(name); }
};

Arguments parse(const QStringList &args, const QStringList &valued, QString &error)
{
    Arguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            parsed.help = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!valued.contains(name)) {
                error = QStringLiteral("未知的选项：%1").arg(a);
                return parsed;
            }
            if (i + 1 >= args.size()) {
                error = QStringLiteral("选项 %1 需要一个值").arg(a);
                return parsed;
            }
            parsed.options.insert(name, args[++i]);
        } else {
            parsed.positional << a;
        }
    }
    return parsed;
}

struct Subcommand {
    QString usage;
    QStringList options;
    const char *permission; // nullptr: no operator needed
    std::function<int(const Arguments &, CliContext &, DM_Data *)> run;
};

QString readPassword(CliContext &context)
{
    if (context.interactive) {
        *context.err << "密码：" << Qt::flush;
        termios saved{};
        const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
        if (terminal) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        const QString line = context.in->readLine();
        if (terminal)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        *context.err << "\n";
        return line;
    }
    return context.in->readLine();
}

// Opens the archive and checks the operator's password and the command's permission.
std::unique_ptr<DM_Data> openAsOperator(const Arguments &args, const char *permission, CliContext &context,
                                        int &status)
{
    status = 1;
    const QString file = args.option(QStringLiteral("db")).isEmpty()
        ? QDir(context.appDir).filePath(QStringLiteral("persondata.mdb"))
        : args.option(QStringLiteral("db"));
    if (!QFileInfo(file).isFile()) {
        *context.err << "没有找到数据库文件，请重新安装软件！\n";
        return nullptr;
    }
    std::unique_ptr<DM_Data> dm;
    try {
        dm = DM_Data::openFile(file, databaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini"))));
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return nullptr;
    }
    const QString name = args.option(QStringLiteral("operator"));
    if (name.isEmpty()) {
        *context.err << "请用 --operator 指定操作员。\n";
        return nullptr;
    }
    if (!passwordMatches(dm->UniCon1(), name, readPassword(context))) {
        *context.err << "密码错误，请重新输入！\n";
        return nullptr;
    }
    if (!hasPermission(dm->UniCon1(), name, QString::fromLatin1(permission))) {
        *context.err << "对不起，您没有这个权限！\n";
        return nullptr;
    }
    status = 0;
    return dm;
}

int idcard(const Arguments &args, CliContext &context, DM_Data *)
{
    if (args.positional.size() != 1) {
        *context.err << "用法：qinghe-cli idcard NUMBER\n";
        return 2;
    }
    TIDNumInfo info;
    if (!ParseIDNumber(args.positional[0].toUpper(), info)) {
        *context.err << "输入的身份证号码不正确！\n";
        return 1;
    }
    TRegionCodeTransArray regions;
    regions.LoadRegionTable(QDir(context.appDir).filePath(QStringLiteral("regioncode.dat")));
    const QString region = regions.RegionName(info.regionCode);
    QTextStream &out = *context.out;
    out << "类型=" << (info.kind == 0 ? QStringLiteral("15位号码") : QStringLiteral("18位号码")) << "\n";
    out << "地区代码=" << info.regionCode << "\n";
    out << "地区名称=" << (region.isEmpty() ? QStringLiteral("未知") : region) << "\n";
    out << "生日=" << idBirthText(info.birthDate) << "\n";
    out << "性别=" << (info.sex == 1 ? QStringLiteral("男") : QStringLiteral("女")) << "\n";
    out << "校验=" << (info.kind == 0 ? QStringLiteral("无校验") : QStringLiteral("校验正确")) << "\n";
    return 0;
}

int exportList(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() != 1) {
        *context.err << "用法：qinghe-cli export [--dept PATH | --where FIELD=VALUE ...] [--columns A,B,...] OUT.xlsx\n";
        return 2;
    }
    Database &db = dm->UniCon1();
    // The same filters as the navigation tree: a department path by containment, other fields exactly.
    QStringList conditions;
    QVariantList params;
    if (const QString dept = args.option(QStringLiteral("dept")); !dept.isEmpty()) {
        conditions << QStringLiteral("instr(Department, ?) > 0");
        params << dept;
    }
    for (const QString &where : args.options.values(QStringLiteral("where"))) {
        const qsizetype eq = where.indexOf(QLatin1Char('='));
        const GridColumn *column = eq > 0 ? personnelDesignColumn(where.left(eq)) : nullptr;
        if (!column) {
            *context.err << "无法识别的条件：" << where << "\n";
            return 2;
        }
        conditions << QStringLiteral("%1=?").arg(column->field);
        params << where.mid(eq + 1);
    }
    loadPersonnelList(db, dm->UniQuery1(), {conditions.join(QStringLiteral(" and ")), params});

    const auto captions = readItemCaptions(db);
    QStringList chosen = args.option(QStringLiteral("columns")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList fields, titles;
    QVector<int> widths;
    for (const GridColumn &c : personnelDesignColumns()) {
        if (!chosen.isEmpty() && !chosen.contains(c.field, Qt::CaseInsensitive))
            continue;
        fields << c.field;
        widths << c.width / 7;
        QString title = c.caption;
        for (const ItemCaption &item : captions) {
            if (item.key.compare(c.field, Qt::CaseInsensitive) == 0)
                title = item.caption;
        }
        titles << title;
    }
    if (fields.isEmpty()) {
        *context.err << "没有可导出的列。\n";
        return 2;
    }
    if (dm->UniQuery1().isEmpty()) {
        *context.err << "表格内没有要导出的数据！\n";
        return 1;
    }
    TDBGridToExcel exporter;
    exporter.Grid = true;
    exporter.FileName = args.positional[0];
    QObject::connect(&exporter, &TDBGridToExcel::OnWork, [&context](int count) {
        if (count % 10000 == 0)
            *context.err << "已导出 " << count << " 行\n" << Qt::flush;
    });
    const int rows = exporter.ExportDataSet(dm->UniQuery1(), fields, widths, titles);
    if (rows == 0)
        return 1;
    *context.out << rows << "\n";
    return 0;
}

int backup(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() > 1) {
        *context.err << "用法：qinghe-cli backup [FOLDER]\n";
        return 2;
    }
    try {
        Database &db = dm->UniCon1();
        QString folder = args.positional.value(0);
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QString backPath = folder.isEmpty() ? readBaseSettings(db).backPath : folder;
        *context.out << backupDatabaseForDay(db, backPath, context.appDir, QDate::currentDate()) << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// The engine's integrity check and the archive's own rules; prints one line per finding.
int check(const Arguments &, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    QStringList findings;
    const ResultSet integrity = db.query(QStringLiteral("PRAGMA integrity_check"));
    for (int r = 0; r < integrity.rowCount(); ++r) {
        const QString line = integrity.value(r, 0).toString();
        if (line != QLatin1String("ok"))
            findings << QStringLiteral("数据库：") + line;
    }
    const struct {
        const char *what;
        const char *sql;
    } rules[] = {
        {"在职人员编号重复", "select BID from baseinfo where sflz=0 group by BID having count(*) > 1"},
        {"编号中含有引号", "select BID from baseinfo where instr(BID, '''') > 0"},
        {"姓名为空", "select BID from baseinfo where trim(ifnull(Name, '')) = ''"},
        {"设置记录不是一条", "select n from (select count(*) as n from baseset) where n <> 1"},
        {"部门的子部门标记不符", "select d.department from department_set d where d.haschild <> "
                                 "(select count(*) > 0 from department_set c where c.pid = d.id)"},
    };
    for (const auto &rule : rules) {
        const ResultSet rs = db.query(QString::fromLatin1(rule.sql));
        for (int r = 0; r < rs.rowCount(); ++r)
            findings << QString::fromUtf8(rule.what) + QStringLiteral("：") + rs.value(r, 0).toString();
    }
    for (const char *table : {"dfgl", "fzda", "gangwei", "gongshang", "gongzi", "ldht", "lzda", "peixun",
                              "personchang", "qingjia", "zhengjian"}) {
        const QVariant orphans = db.scalar(
            QStringLiteral("select count(*) from %1 t where not exists (select 1 from baseinfo b where b.BID = t.BID)")
                .arg(QLatin1String(table)));
        if (orphans.toInt() > 0)
            findings << QStringLiteral("%1 中有 %2 条记录找不到对应的人员").arg(QLatin1String(table)).arg(orphans.toInt());
    }
    for (const QString &f : std::as_const(findings))
        *context.out << f << "\n";
    if (findings.isEmpty()) {
        *context.out << "检查完毕，没有发现问题。\n";
        return 0;
    }
    return 1;
}

// What each printout prints: its list statement (current employees for the record card)
// and the permission of the window that prints it.
struct PrintedList {
    const char *templateName;
    const char *sql;
    const char *permission;
};

const PrintedList kPrintedLists[] = {
    {"baseinfo.rmf", "select * from baseinfo where sflz=0", "printinfo"},
    {"ldht.rmf", "select ldht.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from ldht "
                 "inner join baseinfo on ldht.BID=baseinfo.BID where 1", "hetong"},
    {"peixun.rmf", "select peixun.*, baseinfo.Name, baseinfo.Department, baseinfo.EmployDate from peixun "
                   "inner join baseinfo on peixun.BID=baseinfo.BID where 1", "pexun"},
    {"zhengjian.rmf", "select zhengjian.*, baseinfo.Name, baseinfo.Department from zhengjian "
                      "inner join baseinfo on zhengjian.BID=baseinfo.BID where 1", "zhengjian"},
    {"gangwei.rmf", "select gangwei.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from gangwei "
                    "inner join baseinfo on gangwei.BID=baseinfo.BID where 1", "gangwei"},
    {"gongzi.rmf", "select gongzi.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from gongzi "
                   "inner join baseinfo on gongzi.BID=baseinfo.BID where 1", "gongzi"},
    {"gongshang.rmf", "select gongshang.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from gongshang "
                      "inner join baseinfo on gongshang.BID=baseinfo.BID where 1", "gongshang"},
    {"qingjia.rmf", "select qingjia.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from qingjia "
                    "inner join baseinfo on qingjia.BID=baseinfo.BID where 1", "qingjia"},
    {"dangfei.rmf", "select dfgl.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from dfgl "
                    "inner join baseinfo on dfgl.BID=baseinfo.BID where 1", "dangfei"},
};

const PrintedList *printedList(const QString &templ)
{
    for (const PrintedList &p : kPrintedLists) {
        if (QFileInfo(templ).fileName() == QLatin1String(p.templateName))
            return &p;
    }
    return nullptr;
}

int report(const Arguments &args, CliContext &context, DM_Data *dm)
{
    const PrintedList *printed = printedList(args.positional.value(0));
    QString templ = args.positional.value(0);
    if (!QFileInfo(templ).isAbsolute() && !QFileInfo::exists(templ))
        templ = QDir(context.appDir).filePath(QStringLiteral("report/") + templ);
    if (!ReportEngine::templateExists(templ))
        return 1;
    ReportEngine engine;
    if (!engine.load(templ)) {
        *context.err << engine.error() << "\n";
        return 1;
    }
    Database &db = dm->UniCon1();
    applyRecordCardCaptions(engine, db);
    QString sql = QString::fromLatin1(printed->sql);
    QVariantList params;
    if (const QString dept = args.option(QStringLiteral("dept")); !dept.isEmpty()) {
        sql += QStringLiteral(" and instr(%1Department, ?) > 0")
                   .arg(printed == &kPrintedLists[0] ? QString() : QStringLiteral("baseinfo."));
        params << dept;
    }
    ListModel list;
    list.open(db, sql + QStringLiteral(" order by 1"), params);
    if (list.isEmpty()) {
        *context.err << "没有要打印的数据！\n";
        return 1;
    }
    engine.bindList(&list);
    const int pages = engine.prepare();
    if (!engine.exportPdf(args.positional[1])) {
        *context.err << "无法写入文件“" << args.positional[1] << "”。\n";
        return 1;
    }
    *context.out << pages << "\n";
    return 0;
}

const std::map<QString, Subcommand> &subcommands()
{
    static const QStringList operatorOptions{QStringLiteral("db"), QStringLiteral("operator")};
    static const std::map<QString, Subcommand> commands = {
        {QStringLiteral("idcard"), {QStringLiteral("idcard NUMBER"), {}, nullptr, idcard}},
        {QStringLiteral("export"),
         {QStringLiteral("export --operator NAME [--db FILE] [--dept PATH | --where FIELD=VALUE ...] "
                         "[--columns A,B,...] OUT.xlsx"),
          operatorOptions + QStringList{QStringLiteral("dept"), QStringLiteral("where"), QStringLiteral("columns")},
          "export", exportList}},
        {QStringLiteral("backup"),
         {QStringLiteral("backup --operator NAME [--db FILE] [FOLDER]"), operatorOptions, "databuckup", backup}},
        {QStringLiteral("report"),
         {QStringLiteral("report --operator NAME [--db FILE] [--dept PATH] TEMPLATE.rmf OUT.pdf"),
          operatorOptions + QStringList{QStringLiteral("dept")}, "printinfo", report}},
        {QStringLiteral("check"),
         {QStringLiteral("check --operator NAME [--db FILE]"), operatorOptions, "datacomp", check}},
    };
    return commands;
}

void printUsage(QTextStream &out)
{
    out << "用法：qinghe-cli SUBCOMMAND [OPTIONS]\n"
           "读写档案的子命令先要求操作员（--operator）及其密码（从标准输入读取）。\n";
    for (const auto &[name, command] : subcommands())
        out << "  qinghe-cli " << command.usage << "\n";
}

} // namespace

int runCli(const QStringList &args, CliContext &context)
{
    ConsoleBackend console(*context.err);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        printUsage(*context.out);
        return args.isEmpty() ? 2 : 0;
    }
    const auto found = subcommands().find(args[0]);
    if (found == subcommands().end()) {
        *context.err << "未知的子命令：" << args[0] << "\n";
        printUsage(*context.err);
        return 2;
    }
    const Subcommand &command = found->second;
    QString error;
    const Arguments parsed = parse(args.mid(1), command.options, error);
    if (!error.isEmpty()) {
        *context.err << error << "\n用法：qinghe-cli " << command.usage << "\n";
        return 2;
    }
    if (parsed.help) {
        *context.out << "用法：qinghe-cli " << command.usage << "\n";
        return 0;
    }
    try {
        if (!command.permission)
            return command.run(parsed, context, nullptr);
        const char *permission = command.permission;
        if (args[0] == QLatin1String("report")) {
            const PrintedList *printed = parsed.positional.size() == 2 ? printedList(parsed.positional[0]) : nullptr;
            if (!printed) {
                *context.err << "用法：qinghe-cli " << command.usage << "\n可打印的模板：";
                for (const PrintedList &p : kPrintedLists)
                    *context.err << " " << p.templateName;
                *context.err << "\n";
                return 2;
            }
            permission = printed->permission;
        }
        int status = 1;
        std::unique_ptr<DM_Data> dm = openAsOperator(parsed, permission, context, status);
        if (!dm)
            return status;
        return command.run(parsed, context, dm.get());
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
}

} // namespace qh::cli
