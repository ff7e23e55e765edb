/*
 * Tests the import of personnel workbooks, from reading cells to the window and the command line.
 * The fixture writes real .xls and .xlsx files through Python scripts, and the code under test
 * reads them back into a temporary archive. The import has two steps: checkImportFile reads the
 * sheet and returns either its rows or a refusal, then importChecked writes those rows, while
 * importFile does both in one call. A broken rule comes back as a refusal from the check, whereas
 * a file that cannot be read, or an import that cannot go ahead, throws AppError. Many tests
 * therefore compare the exact message and then count the employees.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/PasswordHash.h"
#include "personnel/ExcelImport.h"
#include "personnel/PersonnelList.h"
#include "workbooks/SheetReader.h"
#include "cli/CliCommands.h"
#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "personnel/TfrmImport.h"
#include "ui/LongTask.h"
#include "support/TestRecorder.h"

#include <QApplication>
#include <QPushButton>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <sys/resource.h>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// The day goes into the workbook description as an object, so that the writing script can tell a
// real date cell from a text that merely looks like a date, such as the "2026-01-05" that row()
// puts under 登记日期.
QJsonObject dateCell(const char *day)
{
    return QJsonObject{{QStringLiteral("date"), QLatin1String(day)}};
}

// A sheet row by header; the headers not named stay empty.
using RowValues = QList<QPair<const char *, QJsonValue>>;

// GoogleTest builds a new fixture object for each test, so each one starts with its own archive
// and files. The helpers build sheets from importColumns(), the table the import itself uses, so a
// changed column order moves the test data along with it.
class ExcelImportTest : public ::testing::Test {
protected:
    static QJsonArray headerRow()
    {
        QJsonArray row;
        for (const ImportColumn &column : importColumns())
            row.append(QString::fromUtf8(column.header));
        return row;
    }

    // A row that passes every check, with the given cells changed.
    static QJsonArray row(const QString &number, const QString &name, const RowValues &changes = {})
    {
        // These cells are filled because the check insists on them: the rule cases below empty 姓名,
        // 工龄, 登记日期, 本单位工龄 and 户口是否挂靠 in turn and are refused each time. An empty 编号 is different,
        // as it only discards the row.
        QHash<QString, QJsonValue> cells{{QStringLiteral("编号"), number},
                                         {QStringLiteral("姓名"), name},
                                         {QStringLiteral("工龄"), QStringLiteral("5")},
                                         {QStringLiteral("登记日期"), QStringLiteral("2026-01-05")},
                                         {QStringLiteral("本单位工龄"), QStringLiteral("3")},
                                         {QStringLiteral("户口是否挂靠"), QStringLiteral("否")}};
        // The changes go in after the defaults and replace them, the number and name arguments
        // included: a change of 编号 wins over the number passed in. A header that matches no import
        // column is dropped without notice by the loop below, so a misspelt one leaves the row
        // unchanged.
        for (const auto &[header, value] : changes)
            cells.insert(QString::fromUtf8(header), value);
        QJsonArray out;
        // The cells are laid out in the order of importColumns(), the same order as headerRow(),
        // so that each value stands under its header. Columns without a value become null, which
        // the writer takes as an empty cell.
        for (const ImportColumn &column : importColumns())
            out.append(cells.value(QString::fromUtf8(column.header), QJsonValue::Null));
        return out;
    }

    // Writes the rows (after the header unless told) as a workbook of the given kind.
    QString book(const QString &name, const QList<QJsonArray> &rows, bool withHeader = true, QJsonObject spec = {})
    {
        // With the header on, rows[0] lands in sheet row 2 and rows[1] in row 3. The messages name
        // sheet rows, which is why a bad second entry is expected as 第3行.
        QJsonArray all;
        if (withHeader)
            all.append(headerRow());
        for (const QJsonArray &r : rows)
            all.append(r);
        // The caller's description is kept and only "rows" is set here, so other keys reach the
        // script untouched, like the "other" sheet of the two-sheet test.
        spec.insert(QStringLiteral("rows"), all);
        // The script is given only this path and the description, so the extension in the name
        // decides between .xls and .xlsx. Calling book() again with the same name overwrites the
        // earlier file, and some tests rely on that.
        const QString path = archive.file(name);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_workbook.py"), path});
        python.write(QJsonDocument(spec).toJson());
        // Closing the channel gives the script its end of input. A script that reads its input to
        // the end would otherwise wait until the timeout below.
        python.closeWriteChannel();
        // EXPECT is used here because the ASSERT macros return without a value and do not compile
        // in a function that returns a QString. A failed script is reported with its error text,
        // and the test runs on with the path.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }

    // Counts the whole table, people who have left included, so tests compare it with a count
    // taken beforehand unless the archive started empty.
    int employees() { return int(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toLongLong()); }

    // A sheet of `rows` rows (the header included) written straight as a workbook (see make_big_sheet.py).
    QString bigSheet(const QString &name, int rows, const char *mode)
    {
        const QString path = archive.file(name);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_big_sheet.py"), path,
                                                         QString::number(rows), QLatin1String(mode)});
        // Two minutes instead of the 30 seconds of book(), because these sheets run to a million
        // rows.
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }

    // Puts the sheet's row number in front of the cells, so index 0 is the row number, column A is
    // index 1 and column B index 2. The tests that use this helper count their columns from there.
    static QList<QStringList> readAll(const QString &path)
    {
        QList<QStringList> rows;
        auto reader = openFirstSheet(path);
        int number = 0;
        QStringList cells;
        while (reader->nextRow(number, cells))
            rows << (QStringList{QString::number(number)} + cells);
        return rows;
    }

    // Holds the database and the directory in which the workbooks are written. As it is new for
    // each test, some tests can expect exactly 0 employees after a refused import.
    TempArchive archive;
};

// Used both as file extensions and as labels in failure messages.
const char *const kFormats[] = {"xls", "xlsx"};

} // namespace

TEST_F(ExcelImportTest, CellsReadAsTheSheetShowsThemInBothFormats)
{
    for (const char *format : kFormats) {
        // One cell of each kind. The first is a text that looks like a number: its blanks and its
        // ".0" have to survive, whereas the number 14 is shown without decimals.
        const QJsonArray typed{QStringLiteral(" 5.0 "), 14, 2.5, dateCell("2020-01-05"), true, QJsonValue::Null,
                               QStringLiteral("王'五")};
        const QString path = book(QStringLiteral("typed.") + QLatin1String(format), {typed}, false);
        const QList<QStringList> rows = readAll(path);
        ASSERT_EQ(rows.size(), 1) << format;
        const QStringList expected{QStringLiteral("1"), QStringLiteral(" 5.0 "), QStringLiteral("14"), QStringLiteral("2.5"),
                                   QStringLiteral("2020-01-05")};
        EXPECT_EQ(rows[0].mid(0, 5), expected) << format;
        // The two formats may hand over a true cell differently, so either spelling is accepted.
        EXPECT_TRUE(rows[0][5] == QStringLiteral("TRUE") || rows[0][5] == QStringLiteral("1")) << format;
        // value() gives an empty string when the index is past the end, so an empty cell may be
        // missing from a short row without an out-of-range access. The next check shows that the
        // cell after it still keeps its own column.
        EXPECT_EQ(rows[0].value(6), QString()) << format;
        EXPECT_EQ(rows[0].value(7), QStringLiteral("王'五")) << format;
    }
}

TEST_F(ExcelImportTest, TheFirstSheetInTheWorkbooksOrderIsRead)
{
    for (const char *format : kFormats) {
        // The second sheet holds one row too, so the row count alone would not reveal that the
        // wrong sheet was read. Only the text tells them apart.
        QJsonObject spec{{QStringLiteral("other"), QJsonArray{QJsonArray{QStringLiteral("别的表")}}}};
        const QString path = book(QStringLiteral("two.") + QLatin1String(format),
                                  {QJsonArray{QStringLiteral("第一张")}}, false, spec);
        const QList<QStringList> rows = readAll(path);
        ASSERT_EQ(rows.size(), 1) << format;
        EXPECT_EQ(rows[0][1], QStringLiteral("第一张")) << format;
    }
}

TEST_F(ExcelImportTest, SpreadsheetNumbersAndDaysAsShown)
{
    // Each value is formatted once as a number and once as a day in the 1900 system. Serial 60 is
    // 1900-02-29, a day that never existed but that spreadsheets count, so 61 must be 1900-03-01.
    // The sum 0.1 + 0.2 is stored as 0.30000000000000004 and has to show as 0.3. Values below 1 or
    // far beyond the calendar give an empty date, and 2.5 as a day drops its half.
    const struct {
        double value;
        const char *number;
        const char *date1900;
    } cases[] = {
        {14, "14", "1900-01-14"},      {5.0, "5", "1900-01-05"},         {2.5, "2.5", "1900-01-02"},
        {60, "60", "1900-02-29"},      {61, "61", "1900-03-01"},         {43835, "43835", "2020-01-05"},
        {0.1 + 0.2, "0.3", ""},        {-3, "-3", ""},                   {123456789012, "123456789012", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sheetNumberText(c.value), QLatin1String(c.number)) << c.value;
        EXPECT_EQ(sheetDateText(c.value, false), QLatin1String(c.date1900)) << c.value;
    }
    // With a format that shows hours: the time of day, midnight as the date alone.
    EXPECT_EQ(sheetDateText(43835.75, false, true), QStringLiteral("2020-01-05 18:00:00"));
    // The fraction is the part of the day: .75 is 18 hours, and .0 is midnight, shown without a
    // time.
    EXPECT_EQ(sheetDateText(43835.0, false, true), QStringLiteral("2020-01-05"));
    // The missing 0.0000000001 of a day is about 9 microseconds. Rounded to the second it reaches
    // midnight, and the carry has to move the date on to the 6th instead of showing 24:00:00 or
    // the 5th.
    EXPECT_EQ(sheetDateText(43835.9999999999, false, true), QStringLiteral("2020-01-06"));
    EXPECT_EQ(sheetDateText(43835.75, false), QStringLiteral("2020-01-05")) << "a format of days only shows the day";
    EXPECT_EQ(sheetDateText(0, true), QString());
    // With the second argument true the days count from 1904-01-01, so serial 1 is the day after
    // it. In the 1900 system serial 1 would be 1900-01-01.
    EXPECT_EQ(sheetDateText(1, true), QStringLiteral("1904-01-02"));
}

TEST_F(ExcelImportTest, EveryRuleRefusesTheWholeSheetNamingTheRow)
{
    // Puts 0007 in the archive as a current employee, which the duplicate case below needs. Both
    // people are in place before the count is taken.
    archive.addPerson(QStringLiteral("0007"), QStringLiteral("在职"));
    archive.addPerson(QStringLiteral("0008"), QStringLiteral("已离职"), 1);
    const int before = employees();
    // Each case breaks one rule in an otherwise good row. Some pairs show where a rule draws its
    // line: "2012-02-30" has the right form but is no real day, and the text "5.0" is refused as a
    // whole number, although a number cell holding 5.0 would read as "5". A name of one blank
    // counts as empty.
    const struct {
        RowValues changes;
        const char *number;
        const char *message; // after "要导入的EXCEL数据中，第3"
    } cases[] = {
        {{}, "01'2", "行的“编号”中出现了引号，不能导入！"},
        {{}, "0007", "行的“编号”在数据库中重复，请检查！"},
        {{}, "A001", "行的“编号”与第2行重复，请检查！"},
        {{{"姓名", QStringLiteral(" ")}}, "B1", "行的“姓名”栏为空，不能导入！"},
        {{{"出生日期", QStringLiteral("1990/05/12")}}, "B1", "行的“出生日期”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
        {{{"参加工作时间", QStringLiteral("2012-02-30")}}, "B1", "行的“参加工作时间”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
        {{{"工龄", QJsonValue::Null}}, "B1", "行的“工龄”栏为空，不能导入！"},
        {{{"工龄", QStringLiteral("5.0")}}, "B1", "行的“工龄”数据格式不对！应该是整数型。"},
        {{{"工龄", 5.5}}, "B1", "行的“工龄”数据格式不对！应该是整数型。"},
        {{{"登记日期", QJsonValue::Null}}, "B1", "行的“登记日期”栏为空，不能导入！"},
        {{{"登记日期", QStringLiteral("明天")}}, "B1", "行的“登记日期”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
        {{{"入本单位时间", QStringLiteral("2018")}}, "B1", "行的“入本单位时间”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
        {{{"本单位工龄", QJsonValue::Null}}, "B1", "行的“本单位工龄”栏为空，不能导入！"},
        {{{"本单位工龄", QStringLiteral("三")}}, "B1", "行的“本单位工龄”数据格式不对！应该是整数型。"},
        {{{"户口是否挂靠", QJsonValue::Null}}, "B1", "行的“户口是否挂靠”只能为“是”或“否”，不能为其它字符！"},
        {{{"户口是否挂靠", QStringLiteral("Y")}}, "B1", "行的“户口是否挂靠”只能为“是”或“否”，不能为其它字符！"},
        {{{"毕业时间", QStringLiteral("2010-7")}}, "B1", "行的“毕业时间”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
        {{{"职称聘任时间", QStringLiteral("x")}}, "B1", "行的“职称聘任时间”格式不是日期型，日期格式为“yyyy-mm-dd”！"},
    };
    for (const auto &c : cases) {
        // The good row A001 takes sheet row 2, so the row under test is always row 3. It also
        // supplies the number that the duplicate case repeats.
        const QString path = book(QStringLiteral("rule.xlsx"),
                                  {row(QStringLiteral("A001"), QStringLiteral("好人")),
                                   row(QString::fromUtf8(c.number), QStringLiteral("待查"), c.changes)});
        const ImportCheck check = checkImportFile(archive.db(), path);
        // This has to be an ASSERT, since the next line dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(check.refusal.has_value()) << c.message;
        EXPECT_EQ(*check.refusal, QStringLiteral("要导入的EXCEL数据中，第3") + QString::fromUtf8(c.message));
        // The same sheet through the one-call import: here the refusal comes as an exception, and
        // the count afterwards shows that the good row 2 was not written either.
        EXPECT_THROW(importFile(archive.db(), path, tableInserter(archive.db())), AppError) << c.message;
        EXPECT_EQ(employees(), before) << "nothing imported: " << c.message;
    }
}

// A number typed into a cell the sheet took for a number is stored changed:
// an ID card number keeps 15 digits in E notation, a personnel number loses
// its leading zero. The import refuses such a cell, naming row and column,
// and takes the same digits when the cell holds them as text.
TEST_F(ExcelImportTest, NumberCellsThatCannotHoldTheTypedDigitsAreRefusedInBothFormats)
{
    // The width of 4 is what turns 902 into a number that has lost its zero, while 1902 fills the
    // width and passes. Without this setting those two cases would rest on the archive's default.
    writeBaseSettings(archive.db(), {{QStringLiteral("id_length"), 4}});
    // A double holds whole numbers exactly only up to 2^53, about 9.007e15. The 18-digit card
    // number is beyond that and shows with 15 significant digits: 1.10101199201300, printed
    // without its trailing zeros as 1.101011992013e+17. The old card number of 15 digits fits and
    // is imported. The last case gives the critical digits as text, where nothing is lost.
    const struct {
        const char *what;
        RowValues changes;
        const char *message; // nullptr: imported
    } cases[] = {
        {"an ID card number as a number", {{"身份证号码", 110101199201300028.0}},
         "行的“身份证号码”是数字单元格，值为“1.101011992013e+17”，位数过多，已被Excel改成科学记数法，后面的数字已经丢失，不能导入！请把这一栏设为文本格式后重新输入。"},
        {"a bank account as a number", {{"工资银行帐号", 6222021234567890123.0}},
         "行的“工资银行帐号”是数字单元格，值为“6.22202123456789e+18”，位数过多，已被Excel改成科学记数法，后面的数字已经丢失，不能导入！请把这一栏设为文本格式后重新输入。"},
        {"a personnel number that lost its zero", {{"编号", 902}},
         "行的“编号”是数字单元格，值为“902”，不足4位，开头的0已被Excel去掉，不能导入！请把这一栏设为文本格式后重新输入。"},
        {"a personnel number with a fraction", {{"编号", 1234.5}},
         "行的“编号”是数字单元格，值为“1234.5”，带有小数，不能导入！请把这一栏设为文本格式后重新输入。"},
        {"a personnel number of the full width as a number", {{"编号", 1902}}, nullptr},
        {"an old ID card number of 15 digits as a number", {{"身份证号码", 110101920130002.0}}, nullptr},
        {"the same digits as text", {{"编号", QStringLiteral("0902")}, {"身份证号码", QStringLiteral("110101199201300028")}},
         nullptr},
    };
    for (const char *format : kFormats) {
        for (const auto &c : cases) {
            // The two traces add the case and the format to each failure inside this block,
            // including one raised in book().
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(format);
            // The number 0003 holds only for cases that leave 编号 alone. A case that changes 编号
            // replaces it, since row() applies its changes last.
            const QString path = book(QStringLiteral("numbers.") + QLatin1String(format),
                                      {row(QStringLiteral("0001"), QStringLiteral("好人")),
                                       row(QStringLiteral("0003"), QStringLiteral("待查"), c.changes)});
            const ImportCheck check = checkImportFile(archive.db(), path);
            if (c.message) {
                ASSERT_TRUE(check.refusal.has_value());
                EXPECT_EQ(*check.refusal, QStringLiteral("要导入的EXCEL数据中，第3") + QString::fromUtf8(c.message));
            } else {
                EXPECT_FALSE(check.refusal.has_value()) << check.refusal.value_or(QString()).toStdString();
            }
        }
    }
}

TEST_F(ExcelImportTest, GoodSheetsImportInBothFormatsWithTheirCounts)
{
    archive.addPerson(QStringLiteral("F01"), QStringLiteral("前任"), 1); // a former employee's number is free
    for (const char *format : kFormats) {
        const QString suffix = QLatin1String(format);
        // Four data rows: a name with blanks around it, a row without a number, a plain one, and
        // one that takes over the number of the former employee F01. The format in the first and
        // third numbers keeps the .xls and .xlsx rounds from colliding in the same archive.
        const QString path = book(QStringLiteral("good.") + suffix, {
            row(suffix + QStringLiteral("-1"), QStringLiteral(" 张三 "),
                {{"出生日期", dateCell("1990-05-12")}, {"工龄", 14}, {"家族住址", QStringLiteral("长江路'8号")}}),
            row(QString(), QStringLiteral("没有编号")),
            row(suffix + QStringLiteral("-2"), QStringLiteral("李四"), {{"户口是否挂靠", QStringLiteral("是")}}),
            row(QStringLiteral("F01"), QStringLiteral("同号新人"), {{"出生日期", QStringLiteral("1985-1-2")}}),
        });
        // Taken inside the loop because the rows of the first format partly stay in the archive
        // for the second.
        const int before = employees();
        // The quick count includes the row without a number, so it equals imported plus discarded:
        // 3 + 1.
        EXPECT_EQ(countImportRows(path), 4);
        const ImportCheck check = checkImportFile(archive.db(), path);
        EXPECT_FALSE(check.refusal.has_value()) << check.refusal.value_or(QString()).toStdString();
        const ImportOutcome outcome = importChecked(archive.db(), check, QFileInfo(path).fileName(), tableInserter(archive.db()));
        EXPECT_EQ(importSuccessMessage(outcome), QStringLiteral("数据导入成功！本次共导入正确数据 3 条，摒弃 1条。"));
        EXPECT_EQ(employees(), before + 3);
        const ResultSet first = archive.db().query(
            QStringLiteral("select Name, BirthDate, gl, bdwgl, Address, sflz, Hkgk, regdate from baseinfo where BID=?"),
            {suffix + QStringLiteral("-1")});
        ASSERT_EQ(first.rowCount(), 1);
        // The blanks around the name are trimmed on import, while the quote in the address further
        // down is stored as typed. Quotes are refused in 编号, not in every column.
        EXPECT_EQ(first.text(0, QStringLiteral("Name")), QStringLiteral("张三"));
        EXPECT_EQ(first.text(0, QStringLiteral("BirthDate")), QStringLiteral("1990-05-12"));
        EXPECT_EQ(first.integer(0, QStringLiteral("gl")), 14);
        EXPECT_EQ(first.integer(0, QStringLiteral("bdwgl")), 3);
        EXPECT_EQ(first.text(0, QStringLiteral("Address")), QStringLiteral("长江路'8号"));
        EXPECT_EQ(first.integer(0, QStringLiteral("sflz")), 0);
        EXPECT_EQ(first.text(0, QStringLiteral("regdate")), QStringLiteral("2026-01-05"));
        // The text 1985-1-2 is accepted and stored with leading zeros. The condition sflz=0 picks
        // the new person, as the former employee with the same number is still in the table.
        EXPECT_EQ(archive.db().scalar(QStringLiteral("select BirthDate from baseinfo where BID='F01' and sflz=0")).toString(),
                  QStringLiteral("1985-01-02"));
        // Frees F01 again. Without this the second format would find the number taken by a current
        // employee and be refused.
        archive.db().exec(QStringLiteral("delete from baseinfo where BID='F01' and sflz=0"));
    }
}

// The import writes the rows the check read: a file replaced in between
// changes nothing, while a number another program registered meanwhile is
// still refused (and nothing is written).
TEST_F(ExcelImportTest, TheImportWritesTheRowsItCheckedAndChecksTheArchiveAgain)
{
    const QString path = book(QStringLiteral("checked.xlsx"), {row(QStringLiteral("C-1"), QStringLiteral("先读")),
                                                              row(QStringLiteral("C-2"), QStringLiteral("后读"))});
    const ImportCheck check = checkImportFile(archive.db(), path);
    ASSERT_FALSE(check.refusal.has_value());
    // The same name gives the same path, so the file just checked is now a different workbook. The
    // import below has to write C-1 and C-2 from the check's own rows and never see X-9.
    book(QStringLiteral("checked.xlsx"), {row(QStringLiteral("X-9"), QStringLiteral("换过的文件"))});
    const ImportOutcome outcome = importChecked(archive.db(), check, QStringLiteral("checked.xlsx"), tableInserter(archive.db()));
    EXPECT_EQ(outcome.imported, 2);
    // The inner select sorts by number before the names are joined, so the comparison does not
    // depend on the order in which the table returns its rows.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select group_concat(Name, ',') from (select Name from baseinfo "
                                                 "where BID like 'C-%' order by BID)")).toString(),
              QStringLiteral("先读,后读"));
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where BID='X-9'")).toInt(), 0);

    // Checked again, then someone registers C-3 before the import runs.
    const QString second = book(QStringLiteral("second.xlsx"), {row(QStringLiteral("C-3"), QStringLiteral("晚到"))});
    const ImportCheck again = checkImportFile(archive.db(), second);
    ASSERT_FALSE(again.refusal.has_value());
    // Registered after a check that passed, so only a second look at the database during the
    // import can find the clash.
    archive.addPerson(QStringLiteral("C-3"), QStringLiteral("抢先"));
    // Counted after C-3 was added by hand, so that person is not mistaken for an imported one.
    const int before = employees();
    // A try block rather than EXPECT_THROW, because the message matters too. ADD_FAILURE is
    // reached only when nothing was thrown. The same pattern is used in later tests.
    try {
        importChecked(archive.db(), again, QStringLiteral("second.xlsx"), tableInserter(archive.db()));
        ADD_FAILURE() << "a number registered meanwhile was imported";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("要导入的EXCEL数据中，第2行的“编号”在数据库中重复，请检查！"));
    }
    EXPECT_EQ(employees(), before);
    // A refused check cannot be imported.
    ImportCheck refused = again;
    refused.refusal = QStringLiteral("不行");
    EXPECT_THROW(importChecked(archive.db(), refused, {}, tableInserter(archive.db())), AppError);
}

// A date cell with a time of day is refused from either format, naming its
// row; one at midnight is its date.
TEST_F(ExcelImportTest, ADateWithATimeOfDayIsRefusedInBothFormats)
{
    for (const char *format : kFormats) {
        SCOPED_TRACE(format);
        const QString suffix = QLatin1String(format);
        // A "datetime" cell carries a time even when it is midnight, unlike the plain "date" of
        // dateCell(). Midnight must be read as the day alone and pass the date check.
        const QString midnight = book(QStringLiteral("midnight.") + suffix, {
            row(QStringLiteral("T1"), QStringLiteral("甲"),
                {{"出生日期", QJsonObject{{QStringLiteral("datetime"), QStringLiteral("1990-05-12T00:00:00")}}}}),
        });
        const ImportCheck accepted = checkImportFile(archive.db(), midnight);
        EXPECT_FALSE(accepted.refusal.has_value()) << accepted.refusal.value_or(QString()).toStdString();
        // The good row T1 comes first, so the timed cell stands in sheet row 3.
        const QString timed = book(QStringLiteral("timed.") + suffix, {
            row(QStringLiteral("T1"), QStringLiteral("甲")),
            row(QStringLiteral("T2"), QStringLiteral("乙"),
                {{"出生日期", QJsonObject{{QStringLiteral("datetime"), QStringLiteral("1990-05-12T14:30:00")}}}}),
        });
        const ImportCheck refused = checkImportFile(archive.db(), timed);
        ASSERT_TRUE(refused.refusal.has_value());
        EXPECT_TRUE(refused.refusal->contains(QStringLiteral("出生日期"))) << refused.refusal->toStdString();
        EXPECT_TRUE(refused.refusal->contains(QStringLiteral("3"))) << "the sheet row of 乙: " << refused.refusal->toStdString();
    }
}

TEST_F(ExcelImportTest, RowsWithoutANumberAreDiscardedButTheNextRowIsStillTested)
{
    // A sheet in which no row has a number is not an error: the import succeeds, writes nothing
    // and reports both rows as discarded.
    const QString none = book(QStringLiteral("none.xlsx"), {row(QString(), QStringLiteral("甲")), row(QString(), QStringLiteral("乙"))});
    const ImportOutcome outcome = importFile(archive.db(), none, tableInserter(archive.db()));
    EXPECT_EQ(importSuccessMessage(outcome), QStringLiteral("数据导入成功！本次共导入正确数据 0 条，摒弃 2条。"));

    const QString after = book(QStringLiteral("after.xls"), {row(QString(), QStringLiteral("甲")),
                                                            row(QStringLiteral("X1"), QString())});
    // The discarded row still counts in the numbering: X1 is the second data row and is named as
    // row 3. Its empty name is refused, which shows that the check goes on after a discarded row.
    EXPECT_EQ(checkImportFile(archive.db(), after).refusal.value_or(QString()),
              QStringLiteral("要导入的EXCEL数据中，第3行的“姓名”栏为空，不能导入！"));
}

TEST_F(ExcelImportTest, AMissingHeaderIsNamedBeforeAnyRowIsChecked)
{
    QJsonArray headers = headerRow();
    headers.removeAt(23); // 工龄
    headers.replace(0, QStringLiteral("档案编号"));
    // The altered headers are passed as an ordinary first row, hence the false. The data row is
    // short and contains a quote, yet the message expected below is about the headers alone.
    const QString path = book(QStringLiteral("headers.xlsx"), {headers, QJsonArray{QStringLiteral("x'")}}, false);
    const ImportCheck check = checkImportFile(archive.db(), path);
    // Both missing columns are named in one message, in column order. The renamed first header
    // counts as missing, so headers have to match exactly and are not recognised by their
    // position.
    EXPECT_EQ(check.refusal.value_or(QString()),
              QStringLiteral("要导入的EXCEL数据的第一行（表头）中没有“档案号”、“工龄”栏，请按导入模板的表头准备数据！"));
}

TEST_F(ExcelImportTest, AFailedInsertRollsBackAndTheListShowsTheDatabase)
{
    // The trigger lets two rows in and stops the third. In SQLite raise(abort) undoes just the
    // failing statement and leaves the transaction open, so R1 and R2 disappear only if the import
    // itself rolls back.
    archive.db().exec(QStringLiteral("create trigger refuse_third before insert on baseinfo when new.Name='第三' "
                                     "begin select raise(abort, '磁盘已满'); end"));
    ListModel &personnel = archive.dm().UniQuery1();
    // The list is loaded before the import and not loaded again, so a change in its row count
    // comes from what the import announces.
    loadPersonnelList(archive.db(), personnel);
    const int shown = personnel.rowCount();
    const int before = employees();
    const QString path = book(QStringLiteral("rollback.xlsx"), {row(QStringLiteral("R1"), QStringLiteral("第一")),
                                                               row(QStringLiteral("R2"), QStringLiteral("第二")),
                                                               row(QStringLiteral("R3"), QStringLiteral("第三"))});
    EXPECT_THROW(importFile(archive.db(), path, tableInserter(archive.db())), AppError);
    EXPECT_EQ(employees(), before);
    EXPECT_EQ(personnel.rowCount(), shown) << "no rows of the rolled-back import in the list";
    // A successful import is announced once it commits.
    archive.db().exec(QStringLiteral("drop trigger refuse_third"));
    importFile(archive.db(), path, tableInserter(archive.db()));
    EXPECT_EQ(personnel.rowCount(), shown + 3);
}

TEST_F(ExcelImportTest, DamagedAndForeignFilesGiveAMessageAndImportNothing)
{
    // Real workbooks are written first and cut in half below, so that the damaged files begin
    // exactly like good ones and get past a look at their first bytes.
    const QString good = book(QStringLiteral("source.xlsx"), {row(QStringLiteral("D1"), QStringLiteral("甲"))});
    const QString goodXls = book(QStringLiteral("source.xls"), {row(QStringLiteral("D1"), QStringLiteral("甲"))});
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile sourceXls(goodXls);
    ASSERT_TRUE(sourceXls.open(QIODevice::ReadOnly));
    const QByteArray xlsBytes = sourceXls.readAll();
    // Covers plain text under an .xls name, files cut in the middle, an empty file, and one that
    // starts with the signature of a zip entry but holds only filler. A zip archive keeps its
    // directory at the end, so half an .xlsx has lost it.
    const struct {
        const char *name;
        QByteArray content;
    } files[] = {
        {"text.xls", QByteArray("编号,姓名\n1,甲\n")},
        {"half.xlsx", bytes.left(bytes.size() / 2)},
        {"half.xls", xlsBytes.left(xlsBytes.size() / 2)},
        {"empty.xlsx", QByteArray()},
        {"noise.xlsx", QByteArray("PK\x03\x04") + QByteArray(4000, '\x5a')},
    };
    for (const auto &f : files) {
        QFile out(archive.file(QLatin1String(f.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.content);
        out.close();
        try {
            // Unreadable files throw from the check itself. They do not come back as a refusal,
            // which is kept for sheets that were read and broke a rule.
            const ImportCheck check = checkImportFile(archive.db(), out.fileName());
            ADD_FAILURE() << f.name << " was read";
        } catch (const AppError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << f.name;
        }
    }
    // A "%1" or "%2" in the file's path is shown as written, not filled in.
    const QString percent = archive.file(QStringLiteral("名单%1%2.xls"));
    // Copies the text file written by the loop above, so this has to come after it. If the path
    // were put into a message by one arg() call and another followed, Qt would replace the %1 or
    // %2 inside the path.
    QFile::copy(archive.file(QStringLiteral("text.xls")), percent);
    try {
        checkImportFile(archive.db(), percent);
        ADD_FAILURE() << "a text file was read as a workbook";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(percent))) << e.message().toStdString();
    }
    try {
        // A missing file has its own message, different from the one for a damaged file.
        openFirstSheet(archive.file(QStringLiteral("gone.xlsx")));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法打开文件"))) << e.message().toStdString();
    }
}

// Small workbooks that inflate to hostile sheets are refused with their
// message, and reading them stays within bounded memory.
TEST_F(ExcelImportTest, InflatingWorkbooksAreRefusedWithinBoundedMemory)
{
    // The headers go to the script one per line, so that its sheets have a valid first row and the
    // import gets as far as the cells that are meant to stop it.
    QByteArray headers;
    for (const ImportColumn &column : importColumns())
        headers += QByteArray(column.header) + '\n';
    const auto bomb = [&](const char *kind, int amount) {
        const QString path = archive.file(QStringLiteral("bomb-%1.xlsx").arg(QLatin1String(kind)));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_bomb.py"), path,
                                                          QLatin1String(kind), QString::number(amount)});
        python.write(headers);
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    };
    const QString overlong = QStringLiteral("内容超过32767个字符");
    // The first three kinds exceed the length of a single cell and must name B2, the first data
    // row under the header. The other two are stopped for the amount of shared text and for the
    // depth of nested elements, so their messages name no cell.
    const struct {
        const char *kind;
        int amount;
        QString message;
    } cases[] = {
        {"inline", 256, QStringLiteral("第2行的单元格B2") + overlong},
        {"runs", 64, QStringLiteral("第2行的单元格B2") + overlong},
        {"long", 0, QStringLiteral("第2行的单元格B2") + overlong},
        {"shared", 3, QStringLiteral("中的文字过多，无法导入！")},
        // The XML reader's own text reading calls itself per nested element:
        // a million of them overflowed the stack.
        {"nested", 1, QStringLiteral("已损坏或格式不对，无法读取（元素嵌套过深）")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = bomb(c.kind, c.amount);
        // The import runs as a process of its own so that its memory can be measured afterwards,
        // and so that an overflowing stack would end that process and not the test run.
        QProcess cli;
        cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"),
                  {QStringLiteral("import"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"),
                   archive.file(QStringLiteral("persondata.mdb")), path});
        // The operator's password is read from standard input, so it has to be written before the
        // channel is closed.
        cli.write("888\n");
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(120000));
        EXPECT_EQ(cli.exitCode(), 1);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    // RUSAGE_CHILDREN gives the peak of the largest child that has ended and been waited for, not
    // a sum. It covers the Python scripts as well as the imports. On Linux the unit is KB, so the
    // limit of 200 * 1024 is 200 MB.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "peak of the largest import, KB";
    EXPECT_EQ(employees(), 0);
}

TEST_F(ExcelImportTest, LongCellsAndManyRowsImportWhole)
{
    // Exactly the longest text a cell may hold. The refusal tested above speaks of more than 32767
    // characters, so this one must pass and be stored uncut.
    const QString longText(32767, QChar(0x6587)); // 文
    for (const char *format : kFormats) {
        // Removes the row left by the previous format, whose number would otherwise be a
        // duplicate. In the first round there is nothing to delete.
        archive.db().exec(QStringLiteral("delete from baseinfo where BID='L1'"));
        const QString path = book(QStringLiteral("long.") + QLatin1String(format),
                                  {row(QStringLiteral("L1"), QStringLiteral("长文"), {{"个人简历", longText}})});
        importFile(archive.db(), path, tableInserter(archive.db()));
        EXPECT_EQ(archive.db().scalar(QStringLiteral("select grjl from baseinfo where BID='L1'")).toString(), longText)
            << format;
    }
}

// An .xls workbook keeps a long text in several records; the .xls library
// cuts such texts, gives the cells after them fragments, or fails on the whole
// file ("no worksheet"). Each text arrives whole in its own cell: narrow
// (Latin) and wide (Chinese) texts, whichever records they start and end in.
TEST_F(ExcelImportTest, LongTextsOfAnXlsSheetArriveWholeInTheirOwnCells)
{
    // Builds a text of at least 20000 characters with running numbers in it, so that a lost or
    // repeated piece changes the text and not just its length.
    QString mixed;
    for (int i = 0; mixed.size() < 20000; ++i)
        mixed += QStringLiteral("第%1段，").arg(i);
    // A record of the .xls format holds at most 8224 bytes. A text of 8300 narrow characters
    // therefore needs a second record, and 9000 wide ones, at two bytes each, take 18000 bytes.
    // Short cells follow the long ones to show that nothing spills into them.
    const QList<QList<QJsonArray>> books = {
        {{QString(8000, QLatin1Char('a')), QStringLiteral("后面的格")},
         {QString(9000, QChar(0x6587)), QStringLiteral("x")},
         {QStringLiteral("最后")}},
        {{QStringLiteral("短"), QString(32767, QLatin1Char('a')), QStringLiteral("x")},
         {mixed, QString(8300, QLatin1Char('b')), 42, dateCell("2020-01-05")},
         {QStringLiteral("最后"), QString(32767, QChar(0x6587))}},
    };
    for (const QList<QJsonArray> &rows : books) {
        for (const char *format : kFormats) {
            const QList<QStringList> read = readAll(book(QStringLiteral("longtexts.") + QLatin1String(format), rows, false));
            ASSERT_EQ(read.size(), rows.size()) << format;
            for (int r = 0; r < rows.size(); ++r) {
                for (int col = 0; col < rows[r].size(); ++col) {
                    const QJsonValue cell = rows[r][col];
                    // Works out the text the reader should give: a string as it is, a number as a
                    // whole number (42 is the only one here), and otherwise the day inside the
                    // date object.
                    const QString expected = cell.isString() ? cell.toString()
                        : cell.isDouble()                    ? QString::number(cell.toInt())
                                                             : cell.toObject().value(QStringLiteral("date")).toString();
                    // The column is shifted by one because readAll() puts the row number first.
                    // value() turns a missing cell into an empty string, so a short row fails the
                    // comparison and does not stop the program.
                    EXPECT_EQ(read[r].value(col + 1), expected) << format << " row " << r + 1 << " column " << col + 1;
                }
            }
        }
    }
}

// A control character would be cut (a NUL ends the text) or hidden on its
// way into the archive: the sheet is refused, naming the cell.
TEST_F(ExcelImportTest, AControlCharacterInACellIsRefusedNamingTheCell)
{
    // An .xls file takes the control character itself, while .xlsx writes it as _xHHHH_ with the
    // hexadecimal code. The escaped form must therefore be decoded before the test for control
    // characters, or it would pass as harmless text.
    const struct {
        const char *format;
        QString text; // as the writer is given it
    } cases[] = {
        {"xls", QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")},
        {"xls", QStringLiteral("甲") + QChar(7) + QStringLiteral("乙")},
        // A workbook writes what XML cannot hold as an escape.
        {"xlsx", QStringLiteral("甲_x0000_乙")},
        {"xlsx", QStringLiteral("甲_x001B_乙")},
    };
    for (const auto &c : cases) {
        // Two rows of two cells without a header put the bad text in B2, the cell the message has
        // to name.
        const QString path = book(QStringLiteral("control.") + QLatin1String(c.format),
                                  {{QStringLiteral("一"), QStringLiteral("二")}, {QStringLiteral("三"), c.text}}, false);
        try {
            readAll(path);
            ADD_FAILURE() << c.format << " read a control character";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("中单元格B2含有控制字符"))) << e.message().toStdString();
        }
    }
    // Tabs and line breaks are text, and an escaped underscore stays one.
    const QString path = book(QStringLiteral("breaks.xlsx"),
                              {{QStringLiteral("甲\t乙\n丙"), QStringLiteral("a_x005F_x0041_b")}}, false);
    const QList<QStringList> read = readAll(path);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].value(1), QStringLiteral("甲\t乙\n丙"));
    EXPECT_EQ(read[0].value(2), QStringLiteral("a_x0041_b"));
}

TEST_F(ExcelImportTest, TheDeliveredTemplateHasTheHeadersInOrderWithTheRequiredOnesRedAndItsTextColumnsTextFormatted)
{
    const QString templ = QStringLiteral(QH_APP_DIR "/人事资料导入模板.xls");
    const QList<QStringList> rows = readAll(templ);
    // At least the header and one more row, since the template comes with a sample.
    ASSERT_GE(rows.size(), 2);
    QStringList expected{QStringLiteral("1")};
    for (const ImportColumn &column : importColumns())
        expected << QString::fromUtf8(column.header);
    EXPECT_EQ(rows[0], expected);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/xls_header_colours.py"), templ});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    int red = 0;
    // Each line of the script's output holds a header, its colour and the number format of its
    // column, separated by tabs.
    for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString header = line.section(QLatin1Char('\t'), 0, 0);
        const bool isRed = line.section(QLatin1Char('\t'), 1, 1) == QLatin1String("#ff0000");
        // Compared in both directions: a required header that is not red fails, and so does a red
        // one that is not required.
        EXPECT_EQ(isRed, isRequiredImportHeader(header)) << line.toStdString();
        red += isRed;
        // The rows a clerk fills below the sample keep texts as typed: every
        // text column is text-formatted as a whole, not only in the sample row.
        const auto kind = std::find_if(importColumns().begin(), importColumns().end(), [&](const ImportColumn &c) {
            return QString::fromUtf8(c.header) == header;
        });
        // Has to stop the test here, because the iterator is dereferenced two lines further on.
        ASSERT_NE(kind, importColumns().end()) << line.toStdString();
        const QString columnFormat = line.section(QLatin1Char('\t'), 2, 2);
        // "@" is the spreadsheet code for the text format. The comparison also fails if a column
        // of another kind is formatted as text.
        EXPECT_EQ(columnFormat == QLatin1String("@"), kind->kind == ImportValue::Text) << line.toStdString();
    }
    // The fixed count also catches an empty output from the script, with which the loop above
    // would check nothing and still pass.
    EXPECT_EQ(red, 6);
}

TEST_F(ExcelImportTest, TheWindowChecksImportsAndResets)
{
    // Takes the place of message boxes and file dialogs: it records what would have been shown and
    // supplies the file to be chosen. It is declared before the window and so outlives it.
    TestRecorder recorder;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("在册"));
    ListModel &personnel = archive.dm().UniQuery1();
    loadPersonnelList(archive.db(), personnel);
    const int shown = personnel.rowCount();
    TfrmImport window(archive.dm());
    activate(&window);
    // Pressed with no file chosen, which has to give a message and put the cursor in the file
    // field.
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请选择要导入数据的外部EXCEL文件！")});
    EXPECT_TRUE(child<QLineEdit>(&window, "FileEdt")->hasFocus());

    const QString bad = book(QStringLiteral("bad.xlsx"), {row(QStringLiteral("W1"), QStringLiteral("甲")),
                                                          row(QStringLiteral("W2"), QStringLiteral("乙"), {{"工龄", QStringLiteral("五")}})});
    // The answer has to be set before the click, because the click asks for the file at once.
    recorder.answerNextFile(bad);
    click(&window, "BrowseBtn");
    EXPECT_TRUE(child<QLabel>(&window, "CountLbl")->isVisibleTo(&window));
    EXPECT_EQ(child<QLabel>(&window, "CountLbl")->text(), QStringLiteral("2"));
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("要导入的EXCEL数据中，第3行的“工龄”数据格式不对！应该是整数型。"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    // The label changes and the path stays after a refusal. A successful import, further down,
    // clears the path and hides the count.
    EXPECT_EQ(child<QLabel>(&window, "ProgressLbl")->text(), QStringLiteral("准备导入的数据不正确，请检查..."));
    EXPECT_FALSE(child<QLineEdit>(&window, "FileEdt")->text().isEmpty()) << "the path stays for another try";
    EXPECT_EQ(personnel.rowCount(), shown);

    const QString good = book(QStringLiteral("good.xls"), {row(QStringLiteral("W1"), QStringLiteral("甲")),
                                                           row(QStringLiteral("W2"), QStringLiteral("乙")),
                                                           row(QString(), QStringLiteral("丙"))});
    recorder.answerNextFile(good);
    click(&window, "BrowseBtn");
    QList<int> seen;
    window.setProgressObserver([&seen](int done) { seen << done; });
    // The key is remembered because rows are about to be added to the list, and the current row
    // must not move with them.
    const QVariant current = personnel.currentKey();
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("数据导入成功！本次共导入正确数据 2 条，摒弃 1条。"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    EXPECT_EQ(personnel.rowCount(), shown + 2) << "the new rows show in the main list at once";
    EXPECT_EQ(personnel.text(personnel.rowCount() - 1, QStringLiteral("BID")), QStringLiteral("W2"));
    EXPECT_TRUE(sameKey(personnel.currentKey(), current)) << "the operator's row stays current";
    EXPECT_TRUE(child<QLineEdit>(&window, "FileEdt")->text().isEmpty());
    EXPECT_FALSE(child<QLabel>(&window, "CountLbl")->isVisibleTo(&window));
    EXPECT_EQ(child<QLabel>(&window, "CountLbl")->text(), QStringLiteral("0"));
    EXPECT_EQ(window.progressBar()->value(), 0);
    // Each pass reports once for each of the three rows. The row without a number is counted too,
    // although it is not imported.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 1, 2, 3})) << "the checking pass, then the import pass";
}

// Both passes run under the progress window, the only window that takes input
// meanwhile; 取消 during the import pass leaves the archive as it was.
TEST_F(ExcelImportTest, TheWindowsImportRunsUnderTheProgressWindowAndCanBeStopped)
{
    TestRecorder recorder;
    ListModel &personnel = archive.dm().UniQuery1();
    loadPersonnelList(archive.db(), personnel);
    const int shown = personnel.rowCount();
    TfrmImport window(archive.dm());
    activate(&window);
    recorder.answerNextFile(book(QStringLiteral("three.xlsx"), {row(QStringLiteral("W1"), QStringLiteral("甲")),
                                                               row(QStringLiteral("W2"), QStringLiteral("乙")),
                                                               row(QStringLiteral("W3"), QStringLiteral("丙"))}));
    click(&window, "BrowseBtn");
    QStringList modalDuring;
    int calls = 0;
    // Called from inside the import after each row, so it sees which window is modal at that
    // moment and can press its button in the middle of the work.
    window.setProgressObserver([&](int) {
        QWidget *modal = QApplication::activeModalWidget();
        modalDuring << (modal ? modal->objectName() : QString());
        // Three rows give calls 1 to 3 in the checking pass and 4 to 6 in the import pass. Call 5
        // falls after the import has started writing, so stopping there tests that written rows
        // are taken back.
        if (++calls == 5) // the second row of the import pass
            modal->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click();
    });
    click(&window, "OkBtn");
    // Exactly five entries, each the progress window: the window was up in both passes, and after
    // the button no sixth row was reported.
    EXPECT_EQ(modalDuring, QStringList(5, QString::fromLatin1(LongTask::kWindowName)));
    EXPECT_TRUE(recorder.texts().isEmpty()) << "a stopped import says nothing: " << recorder.texts().join(u'|').toStdString();
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where BID like 'W%'")).toInt(), 0);
    EXPECT_EQ(personnel.rowCount(), shown);
    // Label, bar and button are back in their starting state, so the operator can try again in the
    // same window.
    EXPECT_EQ(child<QLabel>(&window, "ProgressLbl")->text(), QStringLiteral("导入进度："));
    EXPECT_EQ(window.progressBar()->value(), 0);
    EXPECT_TRUE(child<QPushButton>(&window, "OkBtn")->isEnabled());
}

// Choosing a workbook counts its rows under the progress window (a sheet of
// 100,000 rows takes a second or two); 取消 there leaves the count unshown.
TEST_F(ExcelImportTest, ChoosingAWorkbookCountsItsRowsUnderTheProgressWindow)
{
    TestRecorder recorder;
    TfrmImport window(archive.dm());
    activate(&window);
    const QString path = book(QStringLiteral("count.xlsx"), {row(QStringLiteral("C1"), QStringLiteral("甲")),
                                                             row(QStringLiteral("C2"), QStringLiteral("乙"))});
    // The same window is used for both rounds, cancelling first, so the second round also shows
    // that a cancelled count does not get in the way of the next choice.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "counted");
        bool sawCounting = false;
        QTimer watch;
        // The click below returns only when the counting is over, so the test looks in through a
        // timer. With an interval of 0 it fires whenever the event loop gets a turn, which happens
        // only if the counting lets events through.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *label = modal ? modal->findChild<QLabel *>(QStringLiteral("TaskLbl")) : nullptr;
            // Ticks that come before the progress window shows the counting text are ignored, so
            // 取消 is pressed during the counting and not in another window.
            if (!label || label->text() != QString::fromUtf8(kCountingRowsText))
                return;
            sawCounting = true;
            if (cancel)
                modal->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click();
        });
        watch.start(0);
        recorder.answerNextFile(path);
        click(&window, "BrowseBtn");
        watch.stop();
        // Without this check the cancelled round could pass without the progress window ever
        // having appeared.
        EXPECT_TRUE(sawCounting);
        auto *count = child<QLabel>(&window, "CountLbl");
        EXPECT_EQ(count->isVisible(), !cancel);
        if (!cancel) {
            EXPECT_EQ(count->text(), QStringLiteral("2"));
        }
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(u'|').toStdString();
}

TEST_F(ExcelImportTest, TheTemplateOpensOrItsAbsenceIsSaid)
{
    TestRecorder recorder;
    TfrmImport window(archive.dm());
    activate(&window);
    // The archive's directory has no template yet, so the first click has to report it missing.
    // The copy made below puts the file there and the second click finds it.
    click(&window, "TemplateBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有找到会员数据导入模板文件“人事资料导入模板.xls”，请核对！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(child<QToolButton>(&window, "BrowseBtn")->hasFocus());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_APP_DIR "/人事资料导入模板.xls"), archive.file(QStringLiteral("人事资料导入模板.xls"))));
    // Drops the first message, so that the empty list below speaks for the second click alone.
    recorder.clear();
    click(&window, "TemplateBtn");
    EXPECT_TRUE(recorder.texts().isEmpty());
    ASSERT_EQ(recorder.urlsOpened().size(), 1);
    EXPECT_TRUE(recorder.urlsOpened()[0].endsWith(QStringLiteral("人事资料导入模板.xls")));
}

TEST_F(ExcelImportTest, TheCommandLinePrintsTheWindowsMessage)
{
    // Runs the command inside the test process with strings in place of the terminal. The archive
    // is found through the directory in the context, so no --db option is needed here.
    auto run = [this](const QString &file, const QString &password = QStringLiteral("888\n")) {
        QString input = password, out, err;
        QTextStream in(&input), outStream(&out), errStream(&err);
        cli::CliContext context{archive.dir(), &in, &outStream, &errStream, false, false, {}};
        const int status = cli::runCli({QStringLiteral("import"), QStringLiteral("--operator"), QStringLiteral("管理员"), file},
                                       context);
        // QTextStream buffers its output, so without the two flushes the strings could still be
        // empty when they are copied into the tuple.
        outStream.flush();
        errStream.flush();
        return std::tuple{status, out, err};
    };
    const int before = employees();
    const QString bad = book(QStringLiteral("cli-bad.xlsx"), {row(QStringLiteral("C1"), QStringLiteral("甲")),
                                                              row(QStringLiteral("C1"), QStringLiteral("乙"))});
    // Both rows carry C1, so the second one, sheet row 3, is refused as a repeat of row 2. The
    // error output holds the same sentence as the check's refusal, plus a line break.
    const auto [refused, refusedOut, refusedErr] = run(bad);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(refusedErr, QStringLiteral("要导入的EXCEL数据中，第3行的“编号”与第2行重复，请检查！\n"));
    EXPECT_EQ(employees(), before);

    const QString good = book(QStringLiteral("cli-good.xls"), {row(QStringLiteral("C1"), QStringLiteral("甲")),
                                                               row(QString(), QString())});
    const auto [status, out, err] = run(good);
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("数据导入成功！本次共导入正确数据 1 条，摒弃 1条。\n"));
    EXPECT_EQ(employees(), before + 1);
    EXPECT_NE(std::get<0>(run(good, QStringLiteral("wrong\n"))), 0) << "the password is checked";
}

TEST_F(ExcelImportTest, TheLargestSheetIsReadToItsLastRow)
{
    // 1048576 is the greatest number of rows an .xlsx sheet can have. One of them is the header,
    // which leaves 1048575. In this mode the rows are all discarded, so the test is about reading
    // to the end and not about storing.
    const QString path = bigSheet(QStringLiteral("big.xlsx"), 1048576, "nameless");
    const ImportCheck check = checkImportFile(archive.db(), path);
    EXPECT_FALSE(check.refusal.has_value());
    EXPECT_EQ(check.rows, 1048575);
    const ImportOutcome outcome = importChecked(archive.db(), check, QFileInfo(path).fileName(), tableInserter(archive.db()));
    EXPECT_EQ(importSuccessMessage(outcome), QStringLiteral("数据导入成功！本次共导入正确数据 0 条，摒弃 1048575条。"));
}

TEST_F(ExcelImportTest, ASheetWhoseCompressedStreamBreaksEndsWithAMessage)
{
    // Found by fuzzing: the sheet's deflate stream fails halfway, and the XML
    // reader used to wait for the rest of it for ever.
    try {
        // The body of the loop is empty because only the way it ends matters: a reader that keeps
        // waiting for the rest of the stream would never leave it.
        auto reader = openFirstSheet(QStringLiteral(QH_TESTS_DIR "/../fuzz/corpus/xlsx/broken-sheet-stream.xlsx"));
        int row = 0;
        QStringList cells;
        while (reader->nextRow(row, cells)) {
        }
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("无法读取"))) << e.message().toStdString();
    }
}

TEST_F(ExcelImportTest, AnXlsFileThatBreaksTheReaderEndsInItsHelperNotHere)
{
    // Found by fuzzing: FreeXL faults inside its own text conversion on these
    // files. The helper process may die; the import says the file is damaged.
    for (const char *name : {"freexl-iconv-fault.xls", "freexl-fault-2.xls"}) {
        const QString path = QStringLiteral(QH_TESTS_DIR "/../fuzz/corpus/xls/") + QLatin1String(name);
        try {
            checkImportFile(archive.db(), path);
            ADD_FAILURE() << name << " was read";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("无法读取"))) << e.message().toStdString();
        }
    }
    // A helper that cannot be started is said as such.
    const QByteArray saved = qgetenv("QINGHE_XLSREAD");
    qputenv("QINGHE_XLSREAD", "/nonexistent/qinghe-xlsread");
    try {
        // The workbook is a good one, so the failure can come only from the helper. An .xls file
        // is needed, as that is the format read through it.
        countImportRows(book(QStringLiteral("any.xls"), {row(QStringLiteral("H1"), QStringLiteral("甲"))}));
        ADD_FAILURE() << "read without its helper";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法启动读取Excel文件的程序"))) << e.message().toStdString();
    }
    qputenv("QINGHE_XLSREAD", saved);
}

// A sheet of more employees than one import keeps within its memory (each
// row is kept between the checking and the import pass) is refused while it
// is read, naming the row and the limit, and nothing is written.
TEST_F(ExcelImportTest, TheLargestSheetOfEmployeesIsRefusedBeyondTheImportsMemory)
{
    // The 400,000 rows include the header. Unlike the sheet of the largest-sheet test, these rows
    // are people to be imported, so they have to be kept until the import pass and add up to the
    // limit.
    const QString path = bigSheet(QStringLiteral("huge.xlsx"), 400000, "people");
    try {
        checkImportFile(archive.db(), path);
        ADD_FAILURE() << "400,000 employees in one import";
    } catch (const AppError &e) {
        // Only the text around the row number is compared, since the row at which the limit is
        // reached depends on how large the rows are.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Excel文件“%1”太大：读到第").arg(path))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("行时，要导入的数据已超过一次导入的上限 100 MB。")));
    }
    EXPECT_EQ(employees(), 0);
}
