/*
 * Checks the head-count statistics of an employee archive through the calculation functions, the
 * chart window with its picture and spreadsheet output, and the command line. Each test starts
 * with a new fixture of eight current and two former employees, reshapes the rows with SQL where
 * it needs other groups, and then compares labels, counts and shares. One category number, 0 to
 * 12, ties the parts together: 0 is sex, 1 nation, 6 seniority, 7 department and 12 age. Rows and
 * operator rights are changed before a window is built on them, and the recorder supplies the
 * answers a window asks for.
 */
#include "support/LoggedIn.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "cli/CliCommands.h"
#include "data/Database.h"
#include "data/SchemaUpgrade.h"
#include "stats/Statistics.h"
#include "stats/TfrmDB_Chart.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QBarCategoryAxis>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// Members are built in the order they are declared and destroyed in reverse, so the login exists
// before the archive and outlives it, and the recorder goes first. Keep that order when adding a
// member.
class StatisticsTest : public ::testing::Test {
protected:
    LoggedInAsAdministrator loggedIn;
    void SetUp() override
    {
        // 3 男 and 5 女 among the current employees; two former employees never count.
        const char *sexes[] = {"男", "女", "女", "男", "女", "女", "男", "女"};
        // Numbers run from 1 and are padded to four digits, giving BID 0001 to 0008 in the order
        // of the list above. The tests pick rows by these values, so reordering the list changes
        // who they hit.
        int n = 0;
        for (const char *sex : sexes) {
            ++n;
            const qint64 id = archive.addPerson(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')),
                                                QStringLiteral("员工%1").arg(n));
            db().exec(QStringLiteral("update baseinfo set Sex=? where id=?"), {QString::fromUtf8(sex), id});
        }
        // These two carry a sex, a seniority and a birth date so that a leak shows: the total
        // would become 10, 男 would become 5, and a 3年 group would appear.
        for (int i = 0; i < 2; ++i) {
            const qint64 id = archive.addPerson(QStringLiteral("9%1").arg(i), QStringLiteral("前任"), 1);
            db().exec(QStringLiteral("update baseinfo set Sex='男', gl=3, BirthDate='1950-01-01' where id=?"), {id});
        }
    }
    Database &db() { return archive.db(); }
    // Flattens a statistic to one text per group in the order of its groups, so comparing two
    // lists also checks the order. With a count of 5 in a total of 8 the text is "女=5 62.50%"; a
    // group without a label starts with the equals sign.
    QStringList lines(const Statistic &s)
    {
        QStringList out;
        for (const StatGroup &g : s.groups)
            out << QStringLiteral("%1=%2 %3").arg(g.label).arg(g.count).arg(shareText(g.count, s.total));
        return out;
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(StatisticsTest, SharesOfTheCurrentEmployeesOnly)
{
    const Statistic sex = computeStatistic(db(), 0);
    EXPECT_EQ(sex.total, 8);
    EXPECT_EQ(lines(sex), (QStringList{"女=5 62.50%", "男=3 37.50%"}));
}

TEST_F(StatisticsTest, MissingAndEmptyValuesAreOneGroupAndEveryoneIsCounted)
{
    // Sets seniority for three people and leaves five without one. The expected order is not by
    // count: 5 stands before 12, as numbers and not as text, and the unlabelled group comes last
    // although it is the largest.
    db().exec(QStringLiteral("update baseinfo set gl=5 where BID in ('0001','0002')"));
    db().exec(QStringLiteral("update baseinfo set gl=12 where BID='0003'"));
    // One empty text joins the five people whose nation was never set, which makes the group of 6.
    // Here the unlabelled group comes first, unlike in the seniority list.
    db().exec(QStringLiteral("update baseinfo set Nation='' where BID='0004'"));
    db().exec(QStringLiteral("update baseinfo set Nation='汉族' where BID in ('0001','0002')"));
    const Statistic seniority = computeStatistic(db(), 6);
    EXPECT_EQ(lines(seniority), (QStringList{"5年=2 25.00%", "12年=1 12.50%", "=5 62.50%"})) << "years labelled 年";
    const Statistic nation = computeStatistic(db(), 1);
    EXPECT_EQ(lines(nation), (QStringList{"=6 75.00%", "汉族=2 25.00%"})) << "null and empty together";
    // Groups must add up to the total, here 6 + 2 = 8, so nobody drops out for lack of a value.
    qint64 sum = 0;
    for (const StatGroup &g : nation.groups)
        sum += g.count;
    EXPECT_EQ(sum, nation.total);
}

TEST_F(StatisticsTest, AgesFallInTheirBracketsByTheYearOf36525Days)
{
    // Noon on a fixed day keeps the results independent of the clock. From 2006-12-13 it is 7305.5
    // days, just over 20 × 365.25 = 7305, so the age is 20; born a day later gives 7304.5 days and
    // 19. The pair from 1966 tests the same edge at 60.
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
    const struct {
        const char *birth;
        int age;
    } ages[] = {{"2001-06-13", 25}, {"2006-12-13", 20}, {"2006-12-14", 19}, {"1966-12-14", 59}, {"1966-12-13", 60},
                {"1990-01-01", 36}};
    for (const auto &a : ages)
        EXPECT_EQ(ageInYears(QDate::fromString(QLatin1String(a.birth), Qt::ISODate), now), a.age) << a.birth;

    // One entry per employee, 0001 to 0008. The empty text, the text that is no date and the null
    // (bound as an empty QVariant) make up the 3 of unknown birth date; 2010-05-05 is the one
    // under 20.
    const char *births[] = {"2001-06-13", "2001-06-13", "1990-01-01", "1966-12-12", "", "不是日期", "2010-05-05", nullptr};
    for (int i = 0; i < 8; ++i)
        db().exec(QStringLiteral("update baseinfo set BirthDate=? where BID=?"),
                  {births[i] ? QVariant(QString::fromUtf8(births[i])) : QVariant(), QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'))});
    // Brackets nobody falls into are still listed with a count of 0, so the age statistic has
    // seven groups whatever the data here.
    const Statistic age = computeStatistic(db(), kAgeCategory, now);
    EXPECT_EQ(lines(age), (QStringList{"20岁以下=1 12.50%", "20-29岁=2 25.00%", "30-39岁=1 12.50%", "40-49岁=0 0.00%",
                                       "50-59岁=0 0.00%", "60岁以上=1 12.50%", "出生日期不详=3 37.50%"}));
}

TEST_F(StatisticsTest, CaptionsComeFromTheCustomNamesByColumn)
{
    // The new name must reach the caption even with sg set to 0.
    db().exec(QStringLiteral("update zdsz set zd_name='学历', sg=0 where zd='Literacy'"));
    db().exec(QStringLiteral("update zdsz set id=id+100 where zd='Nation'")); // order of rows changes nothing
    const QStringList captions = statCategoryCaptions(db());
    ASSERT_EQ(captions.size(), 13);
    EXPECT_EQ(captions[0], QStringLiteral("性别"));
    EXPECT_EQ(captions[1], QStringLiteral("民族"));
    EXPECT_EQ(captions[4], QStringLiteral("学历"));
    EXPECT_EQ(captions[12], QStringLiteral("年    龄"));
    // A category may be given as its number, as a column name in lower case, or as a caption
    // without its inner blanks (年龄 for "年    龄"). The number 13 is one past the end and Name is a
    // column without a statistic, so both give -1.
    const struct {
        const char *given;
        int category;
    } cases[] = {{"0", 0}, {"12", 12}, {"13", -1}, {"department", 7}, {"bdwgl", 11}, {"age", 12}, {"年龄", 12}, {"Name", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(findStatCategory(QString::fromUtf8(c.given)), c.category) << c.given;
}

TEST_F(StatisticsTest, TheWindowShowsBarsAndTableAndKeepsARefusedCategoryOut)
{
    // Takes the right to the nation statistic away from each operator before the window opens; sex
    // and age stay allowed, which the steps below rely on.
    db().exec(QStringLiteral("update operator set nationtong=0"));
    TfrmDB_Chart window(archive.dm(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("统计分析图表"));
    QChart *chart = window.chartView()->chart();
    EXPECT_EQ(chart->title(), QStringLiteral("按“性别”统计人数"));
    // value(0) gives null for a chart without series, so the assertion after it ends the test
    // before the pointer is used.
    auto *series = qobject_cast<QAbstractBarSeries *>(chart->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2) << "a bar of its own colour per group";
    EXPECT_EQ(series->barSets()[0]->label(), QStringLiteral("女：5"));
    EXPECT_EQ(series->barSets()[1]->at(1), 3.0);
    EXPECT_EQ(series->barSets()[1]->at(0), 0.0) << "each set stands in its own category only";
    // A brush of plain colour has no gradient and returns null here, so this demands a shaded bar.
    EXPECT_NE(series->barSets()[0]->brush().gradient(), nullptr);
    // The two buttons follow the tab: the picture can be saved on the chart tab and the table
    // exported on the table tab. The state is checked again, reversed, after the tab changes
    // below.
    EXPECT_FALSE(child<QPushButton>(&window, "btnExport")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&window, "btnSavePicture")->isEnabled());

    auto *category = child<QComboBox>(&window, "cmbCategory");
    category->setCurrentIndex(1); // 民族: refused
    // Compared with a list of exactly one text, so a second refusal raised while the list goes
    // back to its old entry would fail as well.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    EXPECT_EQ(category->currentIndex(), 0) << "the list goes back to what is shown";
    EXPECT_EQ(window.shownCategory(), 0);
    EXPECT_EQ(chart->title(), QStringLiteral("按“性别”统计人数"));

    category->setCurrentIndex(12);
    EXPECT_EQ(chart->title(), QStringLiteral("按“年\u00A0\u00A0\u00A0\u00A0龄”统计人数")) << "four blanks that the title keeps";
    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1);
    EXPECT_TRUE(child<QPushButton>(&window, "btnExport")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "btnSavePicture")->isEnabled());
    const ListModel *rows = window.table()->list();
    // Six brackets and the group of unknown birth dates. The fixture gives current employees no
    // birth date, so the last row holds 8 of 8.
    ASSERT_EQ(rows->rowCount(), 7);
    EXPECT_EQ(rows->text(6, QStringLiteral("Label")), QStringLiteral("出生日期不详"));
    EXPECT_EQ(rows->text(6, QStringLiteral("Share")), QStringLiteral("100.00%"));
    EXPECT_EQ(window.table()->gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("年    龄")) << "the title keeps its blanks";
}

TEST_F(StatisticsTest, ThePictureIsWrittenFromTheChartTabOnlyAndTheTableExports)
{
    TfrmDB_Chart window(archive.dm(), 0);
    window.resize(900, 600);
    const QString picture = archive.file(QStringLiteral("统计图.bmp"));
    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1);
    // No file name has been queued yet, so the refusal has to come from the tab and not from a
    // missing answer.
    EXPECT_FALSE(window.savePicture());
    EXPECT_FALSE(QFile::exists(picture)) << "nothing written from the table tab";
    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(0);
    recorder.answerNextFile(picture);
    EXPECT_TRUE(window.savePicture());
    // A file that holds no readable picture loads as a null image, so this asks for more than the
    // file being there.
    EXPECT_FALSE(QImage(picture, "BMP").isNull());
    const QString png = archive.file(QStringLiteral("图.png"));
    recorder.answerNextFile(png);
    EXPECT_TRUE(window.savePicture());
    EXPECT_FALSE(QImage(png, "PNG").isNull());

    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1);
    const QString book = archive.file(QStringLiteral("统计.xlsx"));
    recorder.setNoDesktopPrograms();
    // Both answers must be queued before the click, because the export asks for them while the
    // click is being handled and the workbook is read right after it.
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(book);
    click(&window, "btnExport");
    // A separate script reads the workbook back, so the check does not lean on the code that wrote
    // it. If the interpreter cannot start, waitForFinished returns false and the test stops there.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), book,
                                                      QStringLiteral("full")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QJsonObject sheet = QJsonDocument::fromJson(python.readAllStandardOutput()).array()[0].toObject();
    const QJsonArray rows = sheet["rows"].toArray();
    // A heading row and one row for each of the two groups.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"性别", "人数", "所占百分比(%)"}));
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("女"));
    EXPECT_EQ(rows[1].toArray()[1].toDouble(), 5.0);
    // The share is a number the spreadsheet shows as a percentage.
    EXPECT_DOUBLE_EQ(rows[2].toArray()[2].toDouble(), 0.375);
    EXPECT_EQ(sheet["formats"].toArray()[2].toArray()[2].toString(), QStringLiteral("0.00%"));
    EXPECT_EQ(sheet["name"].toString(), QStringLiteral("按“性别”统计人数"));
    // Freezing at A2 holds the heading row in place. The filter spans the heading and both groups
    // over three columns, hence A1:C3.
    EXPECT_EQ(sheet["freeze"].toString(), QStringLiteral("A2"));
    EXPECT_EQ(sheet["filter"].toString(), QStringLiteral("A1:C3"));
}

TEST_F(StatisticsTest, TheCommandLinePrintsTheTable)
{
    // Runs the command line inside the test process and returns its exit status. Each call gets a
    // fresh line of input. Output is appended to the caller's strings, so they have to be cleared
    // between runs.
    const auto run = [this](const QStringList &args, QString &out, QString &err) {
        QString input = QStringLiteral("888\n");
        QTextStream in(&input), outStream(&out), errStream(&err);
        cli::CliContext context{archive.dir(), &in, &outStream, &errStream, false, false, {}};
        const int status = cli::runCli(args, context);
        outStream.flush();
        errStream.flush();
        return status;
    };
    QString out, err;
    EXPECT_EQ(run({QStringLiteral("stats"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("Sex")}, out, err),
              0)
        << err.toStdString();
    // The shares stand without a percent sign here, since the heading already names the unit; the
    // window's table shows 62.50% with it.
    EXPECT_EQ(out, QStringLiteral("性别\t人数\t所占百分比(%)\n女\t5\t62.50\n男\t3\t37.50\n"));
    out.clear();
    err.clear();
    // 99 lies outside 0 to 12, so the command ends with status 2 and prints its usage on the error
    // stream.
    EXPECT_EQ(run({QStringLiteral("stats"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("99")}, out, err),
              2);
    EXPECT_TRUE(err.contains(QStringLiteral("用法")));
    // With the right withdrawn, the sex statistic that worked above must fail and print nothing,
    // not even the heading. It is asked for by number this time, so that form of the argument
    // meets the same check.
    db().exec(QStringLiteral("update operator set sextong=0"));
    out.clear();
    err.clear();
    EXPECT_NE(run({QStringLiteral("stats"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("0")}, out, err),
              0);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(StatisticsTest, AllAtOnceGivesWhatEachGivesAndAnOlderArchiveGetsTheIndex)
{
    db().exec(QStringLiteral("update baseinfo set gl=5, Department='技术部' where BID in ('0001','0002')"));
    // An empty seniority beside the nulls of the other rows makes both ways of counting merge the
    // two kinds of missing value.
    db().exec(QStringLiteral("update baseinfo set gl='', BirthDate='1990-02-02' where BID='0003'"));
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
    // The same moment goes to both ways of counting; otherwise an age could fall into different
    // brackets. Comparing the flattened lines covers labels, counts, shares and order.
    const QVector<Statistic> all = computeAllStatistics(db(), now);
    ASSERT_EQ(all.size(), 13);
    for (int category = 0; category < 13; ++category)
        EXPECT_EQ(lines(all[category]), lines(computeStatistic(db(), category, now))) << category;

    // Without the index and the version table the archive looks like an older one, so the upgrade
    // has to build the index again.
    db().execScript(QStringLiteral("drop index idx_baseinfo_stats; drop table schema_version"));
    upgradeSchema(db());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from sqlite_master where name='idx_baseinfo_stats'")).toInt(), 1);
    // SQLite reports a covering index when it answers a query from the index alone, without
    // reading the table's rows. Changing the index columns or the filter on sflz can lose that
    // while the counts stay right.
    const QString plan = db().query(QStringLiteral("explain query plan select Sex, count(*) from baseinfo where sflz=0 "
                                                   "group by Sex"))
                             .text(0, QStringLiteral("detail"));
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX"))) << plan.toStdString();
}

// Hundreds of groups (one per department here) fill the table like two do.
TEST_F(StatisticsTest, TheTableHoldsAnyNumberOfGroups)
{
    constexpr int kDepartments = 400;
    for (int i = 0; i < kDepartments; ++i) {
        const qint64 id = archive.addPerson(QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("员工"));
        // Padding to three digits makes text order equal number order. The people without a
        // department take row 0, so 部门000 is row 1 and 部门399 is row 400.
        db().exec(QStringLiteral("update baseinfo set Department=? where id=?"),
                  {QStringLiteral("部门%1").arg(i, 3, 10, QLatin1Char('0')), id});
    }
    TfrmDB_Chart window(archive.dm(), 7); // 部门
    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(QLatin1Char('\n')).toStdString();
    const ListModel *rows = window.table()->list();
    ASSERT_EQ(rows->rowCount(), kDepartments + 1) << "the eight employees without a department are a group too";
    EXPECT_EQ(rows->text(1, QStringLiteral("Label")), QStringLiteral("部门000"));
    EXPECT_EQ(rows->integer(kDepartments, QStringLiteral("Count")), 1);
    EXPECT_EQ(rows->text(kDepartments, QStringLiteral("Label")), QStringLiteral("部门399"));
}

namespace {

// The labels the count axis draws, in the axis's own format.
QStringList countLabels(const QValueAxis *axis)
{
    QStringList labels;
    // Held in a variable so that the pointer passed to asprintf stays valid through the loops. The
    // format has to be one that takes a double.
    const QByteArray format = axis->labelFormat().toLatin1();
    if (axis->tickType() == QValueAxis::TicksDynamic) {
        // The small allowance keeps the last tick when repeated addition overshoots: three steps
        // of 0.1 give 0.30000000000000004, which is above a maximum of 0.3. The interval must be
        // positive for the loop to end.
        for (double v = axis->tickAnchor(); v <= axis->max() + 1e-9; v += axis->tickInterval())
            labels << QString::asprintf(format.constData(), v);
    } else {
        // There is one gap fewer than there are ticks: 5 ticks from 0 to 2 are 0.5 apart. Qt keeps
        // the tick count at 2 or more, so the divisor is not zero.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        for (int i = 0; i < axis->tickCount(); ++i)
            labels << QString::asprintf(format.constData(), axis->min() + i * step);
    }
    return labels;
}

// Gives the first numeric axis, or null when the chart has none; the caller asserts on it before
// use.
QValueAxis *countAxis(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes()) {
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            return values;
    }
    return nullptr;
}

} // namespace

// The count axis reads in "0.#": every label distinct, at most one decimal.
TEST_F(StatisticsTest, TheCountAxisReadsInWholeNumbersAndHalves)
{
    for (int perGroup : {1, 2, 3}) {
        SCOPED_TRACE(perGroup);
        // Integer division puts neighbouring ids together: for ids 1 to 8 and a size of 3 the
        // groups hold 3, 3 and 2. The highest bar therefore equals perGroup, and such low counts
        // are where rounded tick labels would repeat.
        db().exec(QStringLiteral("update baseinfo set Nation='民族' || ((id - 1) / ?)"), {perGroup});
        TfrmDB_Chart window(archive.dm(), 1);
        QValueAxis *axis = countAxis(window.chartView()->chart());
        ASSERT_NE(axis, nullptr);
        const QStringList labels = countLabels(axis);
        // A set drops repeated labels, so equal sizes mean that no two ticks read the same.
        EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size()) << labels.join(' ').toStdString();
        for (const QString &label : labels)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d)?$")).match(label).hasMatch()) << label.toStdString();
        EXPECT_GE(axis->max(), double(perGroup));
    }
    // Removes the former employees too and leaves the sex statistic without a single group; the
    // window must still open.
    db().exec(QStringLiteral("delete from baseinfo"));
    TfrmDB_Chart empty(archive.dm(), 0);
    for (QAbstractAxis *axis : empty.chartView()->chart()->axes()) {
        if (qobject_cast<QBarCategoryAxis *>(axis)) {
            EXPECT_FALSE(axis->isTitleVisible()) << "no category title without categories";
        }
    }
}

// With many groups each count stands beside its bar and beside its label.
TEST_F(StatisticsTest, ManyGroupsShowEveryCount)
{
    // Gives the former employees this nation as well, so the expected 汉族：8 also shows that they
    // are left out. With the 55 nations of one person each there are 56 groups.
    db().exec(QStringLiteral("update baseinfo set Nation='汉族'"));
    for (int i = 0; i < 55; ++i) {
        const qint64 id = archive.addPerson(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("员工"));
        db().exec(QStringLiteral("update baseinfo set Nation=? where id=?"), {QStringLiteral("民族%1").arg(i, 2, 10, QLatin1Char('0')), id});
    }
    TfrmDB_Chart window(archive.dm(), 1);
    QChart *chart = window.chartView()->chart();
    auto *series = qobject_cast<QAbstractBarSeries *>(chart->series().value(0));
    ASSERT_NE(series, nullptr);
    // Two groups gave one bar set each; 56 groups give horizontal bars in a single set of 56
    // values. A lookup by set index therefore fits only the small chart.
    EXPECT_EQ(series->type(), QAbstractSeries::SeriesTypeHorizontalBar);
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->barSets()[0]->count(), 56);
    EXPECT_TRUE(series->isLabelsVisible());
    EXPECT_EQ(series->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    QStringList categories;
    // Picks the category axis among the chart's axes; its names carry the count after the label.
    for (QAbstractAxis *axis : chart->axes()) {
        if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
            categories = c->categories();
    }
    EXPECT_TRUE(categories.contains(QStringLiteral("汉族：8"))) << categories.join(' ').toStdString();
    EXPECT_TRUE(categories.contains(QStringLiteral("民族00：1")));
    EXPECT_GE(window.chartView()->minimumHeight(), 56 * 20) << "a bar of readable thickness per group";
}
