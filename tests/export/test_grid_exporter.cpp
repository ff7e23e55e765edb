/*
 * Exports small lists to real .xlsx files and compares what a separate Python reader finds in them
 * with the expected cells, so the checks do not rest on the exporter's own state. A fixture fills
 * a temporary archive with two employees, opens the list on them and gives the exporter a target
 * file; a test then changes settings or data, exports and reads the file back. Messages, file
 * dialog answers and opened addresses pass through the recorder, so refusals and cancellations run
 * without an operator. Settings, sheet names and the message on cut cells are tested without an
 * archive.
 */
#include "support/TempArchive.h"

#include "export/TDBGridToExcel.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"
#include "ui/LongTask.h"
#include "support/UiDriver.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;
using qh::ui::TestRecorder;

namespace {

// The workbook as openpyxl reads it.
QJsonArray readBack(const QString &file, const char *mode = "full")
{
    // Waits up to two minutes for the script, which leaves room for the workbook of 70000 rows.
    // The checks are EXPECT because gtest's ASSERT cannot be used in a function that returns a
    // value. After a failure the function therefore goes on, and output that is no JSON array
    // comes back as an empty array. The mode decides the keys of a sheet: the full dump has tables
    // such as rows and formats, the summary has count, first, second and last.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), file, QString::fromLatin1(mode)});
    EXPECT_TRUE(python.waitForFinished(120000));
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).array();
}

// Row and column count from 0 at cell A1, wherever the exported table begins: with data set to
// begin at row 3 and column 2, the header is found at (2, 1). The tables of the dump run in
// parallel, so the same pair gives a cell's value in "rows" and its number format in "formats".
QJsonValue cell(const QJsonObject &sheet, const char *what, int row, int column)
{
    return sheet[QLatin1String(what)].toArray()[row].toArray()[column];
}

// gtest builds a new fixture for each test, so settings made on the exporter and rows added to the
// archive do not reach the next one. Members are destroyed in reverse order: the exporter goes
// before the recorder and the archive.
class ExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database &db = archive.db();
        // The rows differ where cell types matter. BID has leading zeros, one CodeID is all digits
        // and the other ends in X, and BirthDate and gl are each NULL in one row and filled in the
        // other, so both columns show a value and an empty cell.
        db.exec(QStringLiteral("insert into baseinfo (id, BID, Name, CodeID, BirthDate, gl) values "
                               "(1, '0012', '张三', '110101199005120019', NULL, 5), "
                               "(2, '0013', '李四', '11010119900512002X', '1991-02-03', NULL)"));
        // Opened after the insert so that the list holds both rows. Tests that change baseinfo
        // open the list again before they export.
        list().open(db, QStringLiteral("select * from baseinfo order by id"));
        target = archive.file(QStringLiteral("out.xlsx"));
        exporter.FileName = target;
        exporter.Grid = true;
    }

    ListModel &list() { return archive.dm().UniQuery8(); }

    int exportColumns(const QStringList &fields, const QStringList &captions, const QVector<int> &widths = {})
    {
        // Fills missing widths with 12 so that there is one for each field; widths that are given
        // keep their place. With no widths and three fields the exporter receives 12, 12, 12.
        QVector<int> w = widths;
        while (w.size() < fields.size())
            w << 12;
        return exporter.ExportDataSet(list(), fields, w, captions);
    }

    TempArchive archive;
    TestRecorder recorder;
    TDBGridToExcel exporter;
    QString target;
};

} // namespace

TEST_F(ExporterTest, TextStaysTextNullsStayEmptyNumbersStayNumbers)
{
    ASSERT_EQ(exportColumns({"BID", "Name", "CodeID", "BirthDate", "gl"}, {"编号", "姓名", "身份证号码", "出生日期", "工龄"},
                            {10, 8, 21, 12, 6}),
              2);
    EXPECT_TRUE(recorder.messages().isEmpty());
    EXPECT_TRUE(recorder.urlsOpened().isEmpty()) << "a named file is not opened";
    const QJsonArray sheets = readBack(target);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(cell(sheet, "rows", 0, 0).toString(), QStringLiteral("编号"));
    EXPECT_EQ(cell(sheet, "rows", 1, 0).toString(), QStringLiteral("0012"));
    // Excel keeps 15 significant digits of a number, so this value of 18 digits survives only as
    // text. The format "@" checked below marks the cell as text, which also keeps the zeros of
    // 0012 if the cell is edited later.
    EXPECT_EQ(cell(sheet, "rows", 1, 2).toString(), QStringLiteral("110101199005120019"));
    EXPECT_EQ(cell(sheet, "formats", 1, 0).toString(), QStringLiteral("@"));
    EXPECT_EQ(cell(sheet, "formats", 1, 2).toString(), QStringLiteral("@"));
    EXPECT_TRUE(cell(sheet, "rows", 1, 3).isNull()) << "a NULL date leaves an empty cell";
    // Neither DateFields nor a grid column marks this field as a date here, so the test expects
    // the stored spelling back as a string.
    EXPECT_EQ(cell(sheet, "rows", 2, 3).toString(), QStringLiteral("1991-02-03"));
    EXPECT_EQ(cell(sheet, "rows", 1, 4).toDouble(), 5.0);
    EXPECT_NE(cell(sheet, "formats", 1, 4).toString(), QStringLiteral("@"));
    EXPECT_TRUE(cell(sheet, "rows", 2, 4).isNull());
    // Fonts: header bold, data regular, both 宋体 9 pt; thin borders with the grid on.
    EXPECT_EQ(cell(sheet, "fonts", 0, 0).toArray(), (QJsonArray{QStringLiteral("宋体"), 9.0, true}));
    EXPECT_EQ(cell(sheet, "fonts", 1, 1).toArray(), (QJsonArray{QStringLiteral("宋体"), 9.0, false}));
    EXPECT_EQ(cell(sheet, "borders", 2, 4).toString(), QStringLiteral("thin"));
    // Excel stores the width in characters plus its cell padding.
    EXPECT_NEAR(sheet["widths"].toObject()[QStringLiteral("C")].toDouble(), 21.71, 0.01);
    EXPECT_TRUE(sheet["merged"].toArray().isEmpty());
}

TEST_F(ExporterTest, TitleAboveTheTableMergedAcrossItsWidth)
{
    // Traces the default layout with a title: title in sheet row 1, row 2 empty, header in row 3,
    // first employee in row 4. Read back from 0, these are rows 0 to 3. The merge covers as many
    // columns as are exported, so three fields give A1:C1.
    exporter.setTitle(QStringLiteral("人员名单"));
    exporter.MergeTitle = true;
    ASSERT_EQ(exportColumns({"BID", "Name", "gl"}, {"编号", "姓名", "工龄"}), 2);
    const QJsonObject sheet = readBack(target)[0].toObject();
    EXPECT_EQ(cell(sheet, "rows", 0, 0).toString(), QStringLiteral("人员名单"));
    EXPECT_EQ(cell(sheet, "fonts", 0, 0).toArray()[2].toBool(), true);
    EXPECT_EQ(sheet["merged"].toArray(), QJsonArray{QStringLiteral("A1:C1")});
    EXPECT_TRUE(cell(sheet, "rows", 1, 0).isNull()) << "one empty row between title and header";
    EXPECT_EQ(cell(sheet, "rows", 2, 1).toString(), QStringLiteral("姓名"));
    EXPECT_EQ(cell(sheet, "rows", 3, 0).toString(), QStringLiteral("0012"));
}

TEST_F(ExporterTest, HeaderWithoutTitleStartsWhereAsked)
{
    exporter.setDataBeginRow(3);
    exporter.setDataBeginCol(2);
    ASSERT_EQ(exportColumns({"BID"}, {"编号"}), 2);
    const QJsonObject sheet = readBack(target)[0].toObject();
    EXPECT_EQ(cell(sheet, "rows", 2, 1).toString(), QStringLiteral("编号"));
    EXPECT_EQ(cell(sheet, "rows", 3, 1).toString(), QStringLiteral("0012"));
}

TEST_F(ExporterTest, MultiLevelCaptionsMergeEqualNeighbours)
{
    // The bar splits a caption into levels. The first two share the upper level and are
    // neighbours, so A1:B1 is merged; the third has an upper level of its own and stays a single
    // cell above its lower one. The last has one level while the header has two, so it is merged
    // downwards as D1:D2.
    ASSERT_EQ(exportColumns({"BID", "Name", "CodeID", "gl"},
                            {"基本信息|编号", "基本信息|姓名", "证件|身份证号码", "工龄"}),
              2);
    const QJsonObject sheet = readBack(target)[0].toObject();
    EXPECT_EQ(sheet["merged"].toArray(), (QJsonArray{QStringLiteral("A1:B1"), QStringLiteral("D1:D2")}));
    EXPECT_EQ(cell(sheet, "rows", 0, 0).toString(), QStringLiteral("基本信息"));
    EXPECT_EQ(cell(sheet, "rows", 1, 1).toString(), QStringLiteral("姓名"));
    EXPECT_EQ(cell(sheet, "rows", 0, 2).toString(), QStringLiteral("证件"));
    EXPECT_EQ(cell(sheet, "rows", 0, 3).toString(), QStringLiteral("工龄"));
    EXPECT_EQ(cell(sheet, "rows", 2, 0).toString(), QStringLiteral("0012")) << "data below the two header rows";
}

TEST_F(ExporterTest, SeventyThousandRowsGiveTwoSheetsWithTheHeaderRepeated)
{
    Database &db = archive.db();
    db.exec(QStringLiteral("delete from baseinfo"));
    // The recursion starts at 1 and adds a row while i is below 70000, so it ends with exactly
    // 70000 rows. The two employees from SetUp were deleted first, as they would add to the count
    // and use ids 1 and 2.
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 70000) "
                           "insert into baseinfo (id, BID, Name) select i, printf('%06d', i), 'N' || i from n"));
    list().open(db, QStringLiteral("select BID, Name from baseinfo order by id"));
    exporter.SheetName = QStringLiteral("人事档案");
    // A spy records only what is emitted after it was made, so all three stand before the export.
    // The expected pattern is one begin carrying the total, one work signal per row and one end,
    // over both sheets together and not per sheet.
    QSignalSpy begin(&exporter, &TDBGridToExcel::OnWorkBegin);
    QSignalSpy work(&exporter, &TDBGridToExcel::OnWork);
    QSignalSpy end(&exporter, &TDBGridToExcel::OnWorkEnd);
    ASSERT_EQ(exportColumns({"BID", "Name"}, {"编号", "姓名"}), 70000);
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(begin.first().first().toInt(), 70000);
    EXPECT_EQ(work.count(), 70000);
    EXPECT_EQ(end.count(), 1);
    const QJsonArray sheets = readBack(target, "summary");
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    const QJsonObject second = sheets[1].toObject();
    // A sheet takes 65536 rows: the header and 65535 data rows, so its last BID is 065535. The
    // second sheet repeats the header, goes on with 065536 and holds the other 4465 rows, 4466
    // with its header. Its name is the first one's with 2 added.
    EXPECT_EQ(first["count"].toInt(), 65536);
    EXPECT_EQ(first["last"].toArray()[0].toString(), QStringLiteral("065535"));
    EXPECT_EQ(second["first"].toArray()[0].toString(), QStringLiteral("编号"));
    EXPECT_EQ(second["second"].toArray()[0].toString(), QStringLiteral("065536"));
    EXPECT_EQ(second["count"].toInt(), 1 + 70000 - 65535);
    EXPECT_EQ(second["last"].toArray()[1].toString(), QStringLiteral("N70000"));
    EXPECT_EQ(first["name"].toString(), QStringLiteral("人事档案"));
    EXPECT_EQ(second["name"].toString(), QStringLiteral("人事档案2"));
}

// In a spreadsheet the list sorts and filters as it should: whole dates are
// dates shown yyyy-mm-dd (anything else in a date column stays as written),
// the header stays in view with a filter on it, and the sheet is named after the list.
TEST_F(ExporterTest, DateColumnsHoldDatesAndTheHeaderIsFrozenWithAFilter)
{
    Database &db = archive.db();
    db.exec(QStringLiteral("delete from baseinfo"));
    db.exec(QStringLiteral("insert into baseinfo (id, BID, Name, BirthDate) values "
                           "(1, '0001', '甲', '1991-02-03'), (2, '0002', '乙', '1991-02'), (3, '0003', '丙', ''), "
                           "(4, '0004', '丁', '1899-12-31'), (5, '0005', '戊', '1991-02-30'), (6, '0006', '己', '2000-01-31 08:30'), "
                           "(7, '0007', '庚', NULL)"));
    list().open(db, QStringLiteral("select * from baseinfo order by id"));
    DataGrid grid;
    grid.setColumns({{QStringLiteral("BID"), QStringLiteral("编号"), 70},
                     {QStringLiteral("Name"), QStringLiteral("姓名"), 70},
                     {QStringLiteral("BirthDate"), QStringLiteral("出生日期"), 90, ColumnKind::Date}});
    grid.setList(&list());
    // SheetName is left unset, so the sheet takes its name from DefaultName, shortened as
    // sheetNameFor does. The target file is still the one from FileName.
    exporter.DefaultName = QStringLiteral("劳动合同管理");
    ASSERT_EQ(exporter.ExportGrid(&grid), 7);
    const QJsonObject sheet = readBack(target)[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), QStringLiteral("劳动合同"));
    EXPECT_EQ(sheet["freeze"].toString(), QStringLiteral("A2"));
    EXPECT_EQ(sheet["filter"].toString(), QStringLiteral("A1:C8"));
    struct Case {
        int row;
        const char *type;
        const char *value;
    };
    // Rows count from the header at 0, so they match the ids. The incomplete date, the day that
    // does not exist in February and the date before 1900 stay text. The value with 08:30 becomes
    // a date at midnight, without its time. An empty string and NULL both give an empty cell, for
    // which the type alone is checked.
    const Case cases[] = {
        {1, "datetime", "1991-02-03 00:00:00"}, {2, "str", "1991-02"},    {3, "NoneType", nullptr},
        {4, "str", "1899-12-31"},               {5, "str", "1991-02-30"}, {6, "datetime", "2000-01-31 00:00:00"},
        {7, "NoneType", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cell(sheet, "types", c.row, 2).toString(), QLatin1String(c.type)) << c.row;
        if (c.value) {
            EXPECT_EQ(cell(sheet, "rows", c.row, 2).toString(), QString::fromUtf8(c.value)) << c.row;
        }
    }
    EXPECT_EQ(cell(sheet, "formats", 1, 2).toString(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(cell(sheet, "types", 1, 0).toString(), QStringLiteral("str")) << "a number with leading zeros stays text";
}

// Where LibreOffice is installed, it reads the workbook as the operator will
// see it: dates as yyyy-mm-dd, the share as a percentage, text as written.
TEST_F(ExporterTest, LibreOfficeShowsDatesAndSharesAsWritten)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    Database &db = archive.db();
    list().open(db, QStringLiteral("select BID, BirthDate, '37.50%' as Share from baseinfo order by id"));
    // Without a grid there are no column kinds to go by, so the date and percentage columns are
    // named here by field. Share arrives from the query as the text 37.50% and has to be shown the
    // same way after the conversion.
    exporter.DateFields = {QStringLiteral("BirthDate")};
    exporter.PercentFields = {QStringLiteral("Share")};
    ASSERT_EQ(exportColumns({"BID", "BirthDate", "Share"}, {"编号", "出生日期", "所占百分比(%)"}), 2);
    QProcess convert;
    convert.setWorkingDirectory(archive.dir());
    // A profile folder inside the archive's folder keeps the conversion apart from the user's own
    // settings and from a LibreOffice that is already running, which could otherwise take over the
    // call.
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + archive.file(QStringLiteral("office-profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           // UTF-8, cells as shown (their number formats applied)
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                           QStringLiteral("--outdir"), archive.dir(), target});
    ASSERT_TRUE(convert.waitForFinished(180000));
    QFile csv(archive.file(QStringLiteral("out.csv")));
    // A conversion that went wrong shows here as a missing out.csv, and the converter's error
    // output is printed with the failure. The name follows from the target, out.xlsx.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("0012,,37.50%"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("0013,1991-02-03,37.50%"));
}

TEST(ExporterSheetNames, AListsCaptionNamesItsSheet)
{
    // Endings for management and information are dropped, both together if need be, but a caption
    // that consists of nothing else is kept rather than left empty. Characters Excel forbids in
    // sheet names are removed, while curly quotes stay. The last caption has 32 characters and
    // loses one, since Excel allows 31.
    const QPair<const char *, const char *> cases[] = {
        {"劳动合同管理", "劳动合同"},   {"日常培训信息管理", "日常培训"}, {"员工调动信息", "员工调动"},
        {"人员通讯录", "人员通讯录"},   {"按“性别”统计人数", "按“性别”统计人数"},
        {"a/b:c*d?e[f]g\\h", "abcdefgh"}, {"管理", "管理"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(WorkbookWriter::sheetNameFor(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;
}

TEST_F(ExporterTest, EmptyListWritesNothing)
{
    // The condition 0 is false for each row, so the list is open but empty. This is no error: the
    // result is 0, with no file and no message.
    list().open(archive.db(), QStringLiteral("select * from baseinfo where 0"));
    EXPECT_EQ(exportColumns({"BID"}, {"编号"}), 0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST_F(ExporterTest, TooManyColumnsAreRefused)
{
    QStringList fields, captions;
    // The same field is repeated because only the number of columns matters. 256 columns starting
    // at column 1 end at 256, one past the limit of 255.
    for (int i = 0; i < 256; ++i) {
        fields << QStringLiteral("BID");
        captions << QStringLiteral("编号");
    }
    EXPECT_EQ(exportColumns(fields, captions), 0);
    EXPECT_EQ(recorder.last().text, QStringLiteral("字段太多或者字段开始行太大"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("错误"));
    EXPECT_FALSE(QFile::exists(target));

    // Cleared so that the next message can only come from the second refusal. The limit applies to
    // the last column used, not to the number of fields: six columns from 250 end at 255 and are
    // written.
    recorder.clear();
    exporter.setDataBeginCol(250);
    EXPECT_EQ(exportColumns(fields.mid(0, 7), captions.mid(0, 7)), 0) << "250 + 7 - 1 > 255";
    EXPECT_EQ(recorder.last().text, QStringLiteral("字段太多或者字段开始行太大"));
    EXPECT_EQ(exportColumns(fields.mid(0, 6), captions.mid(0, 6)), 2) << "column 255 is still allowed";
}

TEST_F(ExporterTest, UnwritablePathIsReported)
{
    exporter.FileName = QStringLiteral("/nonexistent-folder/out.xlsx");
    EXPECT_EQ(exportColumns({"BID"}, {"编号"}), 0);
    EXPECT_EQ(recorder.last().text, QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
}

TEST_F(ExporterTest, WithoutAFileNameTheOperatorChoosesAndTheFileOpens)
{
    // No answer is waiting in the recorder, which acts as a cancelled dialog. The export then
    // returns 0 and does not fall back on the earlier target.
    exporter.FileName.clear();
    EXPECT_EQ(exportColumns({"BID"}, {"编号"}), 0) << "dialog cancelled";
    EXPECT_FALSE(QFile::exists(target));

    // The answer must be queued before the export that asks for it. A file chosen in the dialog is
    // opened after writing, unlike one named through FileName.
    recorder.answerNextFile(archive.file(QStringLiteral("chosen")));
    EXPECT_EQ(exportColumns({"BID"}, {"编号"}), 2);
    const QString written = archive.file(QStringLiteral("chosen.xlsx"));
    EXPECT_TRUE(QFile::exists(written)) << "the extension is added";
    ASSERT_EQ(recorder.urlsOpened().size(), 1);
    EXPECT_TRUE(recorder.urlsOpened().first().endsWith(QStringLiteral("chosen.xlsx")));
}

TEST_F(ExporterTest, ExportGridTakesVisibleBoundColumnsInDisplayOrder)
{
    DataGrid grid;
    // Two columns must drop out: CodeID is set invisible by its last value, and NoSuchField is not
    // in the list's query. Both sit between exported columns, so a header taken by position
    // instead of by field would show up as wrong captions.
    grid.setColumns({{QStringLiteral("BID"), QStringLiteral("编号"), 70},
                     {QStringLiteral("Name"), QStringLiteral("姓名"), 140},
                     {QStringLiteral("CodeID"), QStringLiteral("身份证号码"), 150, ColumnKind::Text, Qt::AlignCenter, false},
                     {QStringLiteral("NoSuchField"), QStringLiteral("无字段"), 80},
                     {QStringLiteral("gl"), QStringLiteral("工龄"), 50, ColumnKind::Number}});
    grid.setList(&list());
    // Moves the last of the five columns to the front of the display only; the order given to
    // setColumns stays. The export has to follow the header's visual order.
    grid.table()->horizontalHeader()->moveSection(4, 0); // 工龄 first
    ASSERT_EQ(exporter.ExportGrid(&grid), 2);
    const QJsonObject sheet = readBack(target)[0].toObject();
    const QJsonArray header = sheet["rows"].toArray()[0].toArray();
    EXPECT_EQ(header, (QJsonArray{QStringLiteral("工龄"), QStringLiteral("编号"), QStringLiteral("姓名")}));
    const QJsonObject widths = sheet["widths"].toObject();
    // Grid widths are pixels and are divided by 7 as whole numbers: 50 / 7 gives 7, stored as
    // 7.71, and 140 / 7 gives 20, stored as 20.71.
    EXPECT_NEAR(widths[QStringLiteral("A")].toDouble(), 50 / 7 + 0.71, 0.01);
    EXPECT_NEAR(widths[QStringLiteral("C")].toDouble(), 140 / 7 + 0.71, 0.01);
}

TEST(ExporterSettings, LimitsOfTheSettings)
{
    TDBGridToExcel e;
    EXPECT_EQ(e.TitleRow(), 0);
    // A row set while there is no title is not remembered: once a title is set, the row is 1 and
    // not 5.
    e.setTitleRow(5);
    EXPECT_EQ(e.TitleRow(), 0) << "no title, no title row";
    e.setTitle(QStringLiteral("标题"));
    EXPECT_EQ(e.TitleRow(), 1);
    EXPECT_EQ(e.TitleCol(), 1);
    // Rows that are too large are held at 65533. With the header two rows below the title, that
    // puts the header at 65535 and leaves row 65536 for data. A title column out of range goes
    // back to 1 instead of to the nearest limit.
    e.setTitleRow(70000);
    EXPECT_EQ(e.TitleRow(), 65533);
    e.setTitleRow(0);
    EXPECT_EQ(e.TitleRow(), 1);
    e.setTitleCol(300);
    EXPECT_EQ(e.TitleCol(), 1);
    e.setTitleRow(4);
    // The table starts at least two rows below the title, so a title in row 4 turns 2 into 6,
    // while 9 is far enough down and stays. After the title is removed, the lower limit is 1
    // again.
    e.setDataBeginRow(2);
    EXPECT_EQ(e.DataBeginRow(), 6) << "pushed below the title";
    e.setDataBeginRow(9);
    EXPECT_EQ(e.DataBeginRow(), 9);
    e.setTitle(QString());
    EXPECT_EQ(e.TitleRow(), 0);
    e.setDataBeginRow(0);
    EXPECT_EQ(e.DataBeginRow(), 1);
    e.setDataBeginCol(0);
    EXPECT_EQ(e.DataBeginCol(), 1);
    e.setDataBeginCol(400);
    EXPECT_EQ(e.DataBeginCol(), 255);
    // Values from 100 to 5000 are kept, both ends included. Anything outside gives 1000, not the
    // nearer end, so 5001 yields 1000.
    for (const auto &[asked, kept] : std::vector<std::pair<int, int>>{{99, 1000}, {100, 100}, {5000, 5000}, {5001, 1000}}) {
        e.setMaxVarOnce(asked);
        EXPECT_EQ(e.MAX_VAR_ONCE(), kept) << asked;
    }
    EXPECT_EQ(e.HeadFont.family(), QStringLiteral("宋体"));
    EXPECT_TRUE(e.HeadFont.bold());
    EXPECT_EQ(e.DataFont.pointSize(), 9);
    EXPECT_FALSE(e.Grid);
}

TEST_F(ExporterTest, TheArchiveAFolderOrAnInstalledFileIsNeverATarget)
{
    // The export is aimed at a copy in the archive's folder, so a refusal that failed to work
    // would overwrite the copy and not the file the application uses.
    QFile::copy(QStringLiteral(QH_APP_DIR "/regioncode.dat"), archive.file(QStringLiteral("regioncode.dat")));
    const QString db = archive.db().path();
    const struct {
        QString target;
        QString message;
    } cases[] = {
        {db, QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(QDir::toNativeSeparators(db))},
        {archive.dir(), QStringLiteral("“%1”是一个文件夹，请指定要写入的文件名。").arg(QDir::toNativeSeparators(archive.dir()))},
        {archive.file(QStringLiteral("regioncode.dat")),
         QStringLiteral("“%1”是本软件的安装文件，不能被覆盖，请另选文件名。")
             .arg(QDir::toNativeSeparators(archive.file(QStringLiteral("regioncode.dat"))))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        recorder.clear();
        exporter.FileName = c.target;
        EXPECT_EQ(exportColumns({QStringLiteral("BID")}, {QStringLiteral("编号")}), 0);
        // Compares the whole list of texts, so a second message after the refusal would fail the
        // test too.
        EXPECT_EQ(recorder.texts(), QStringList{c.message});
        EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
    }
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2) << "the archive still opens";
}

TEST_F(ExporterTest, TextsLongerThanACellAreCutToItsLimitAndTheOperatorIsTold)
{
    Database &db = archive.db();
    // Exactly as long as a cell may be: it must be written whole and must not appear in the
    // message.
    const QString atLimit(WorkbookWriter::kCellChars, QLatin1Char('y'));
    // A character outside the basic plane straddling the limit is left out whole.
    const QString straddling = QString(WorkbookWriter::kCellChars - 1, QChar(0x7532)) + QStringLiteral("😀乙乙");
    db.exec(QStringLiteral("update baseinfo set grjl=? where id=1"), {QString(WorkbookWriter::kCellChars + 1, QLatin1Char('x'))});
    db.exec(QStringLiteral("update baseinfo set grjl=? where id=2"), {atLimit});
    db.exec(QStringLiteral("insert into baseinfo (id, BID, Name, grjl) values (3, '0014', '王五', ?)"), {straddling});
    list().open(db, QStringLiteral("select * from baseinfo order by id"));

    ASSERT_EQ(exportColumns({"BID", "grjl"}, {"编号", "个人简历"}), 3) << "every row is written";
    // The message numbers data rows, not sheet rows: its row 1 lies in sheet row 2, below the
    // header. Both cut cells come in one warning, and the export still counts as complete.
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral("以下单元格的内容超过了Excel单元格的上限（32767个字符），只导出了前32767个字符：\n"
                                         "第1行“个人简历”\n第3行“个人简历”")});
    EXPECT_EQ(recorder.last().icon, qh::ui::MsgIcon::Warning);
    const QJsonObject sheet = readBack(target)[0].toObject();
    EXPECT_EQ(cell(sheet, "rows", 1, 1).toString(), QString(WorkbookWriter::kCellChars, QLatin1Char('x')));
    EXPECT_EQ(cell(sheet, "rows", 2, 1).toString(), atLimit);
    EXPECT_EQ(cell(sheet, "rows", 3, 1).toString(), straddling.left(WorkbookWriter::kCellChars - 1));

    // A later export without long texts says nothing of cuts.
    recorder.clear();
    // The list still holds the long texts, but grjl is not among the exported fields. The cuts
    // noted by the export before must not be reported again.
    ASSERT_EQ(exportColumns({"BID"}, {"编号"}), 3);
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST(ExporterMessages, ManyCutCellsAreListedUpToTenWithTheirCount)
{
    QVector<WorkbookWriter::CutCell> cuts;
    for (int row = 1; row <= 12; ++row)
        cuts.append({row, QStringLiteral("家庭成员")});
    // Twelve cuts give twelve lines: the introduction at index 0, ten cells at 1 to 10 and the
    // total at 11. Without cuts the text is empty.
    const QStringList lines = WorkbookWriter::cutCellsMessage(cuts).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[10], QStringLiteral("第10行“家庭成员”"));
    EXPECT_EQ(lines[11], QStringLiteral("……共12处"));
    EXPECT_TRUE(WorkbookWriter::cutCellsMessage({}).isEmpty());
}

// Compressing the written workbook is a stage of its own in the progress
// window: it says so, and 取消 there still stops the export with no file
// left behind and none opened.
TEST_F(ExporterTest, TheSavingStageShowsInTheProgressWindowAndCanStillBeCancelled)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled while saving" : "saved");
        // Removes the file saved by the first pass; otherwise the second would find it and could
        // not tell whether its own cancelled export left one.
        QFile::remove(target);
        bool sawSaving = false;
        QTimer watch;
        // exportColumns does not return before the export is over, so the window can only be
        // observed from a timer that fires while the export handles events. Earlier stages show
        // another text and are passed over, which makes sure the click falls into the saving
        // stage.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QDialog *window = qh::test::shownTopLevel<QDialog>(LongTask::kWindowName);
            if (!window || window->findChild<QLabel *>(QStringLiteral("TaskLbl"))->text() != QString::fromUtf8(kSavingWorkbookText))
                return;
            sawSaving = true;
            if (cancel)
                window->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click();
        });
        watch.start(0);
        const int written = exportColumns({"BID", "Name"}, {"编号", "姓名"});
        watch.stop();
        EXPECT_TRUE(sawSaving);
        EXPECT_EQ(written, cancel ? 0 : 2);
        EXPECT_EQ(QFile::exists(target), !cancel);
        // The pattern also matches names that continue after out.xlsx, so a temporary file written
        // beside the target would be counted.
        EXPECT_EQ(QDir(archive.file(QString())).entryList({QStringLiteral("out.xlsx*")}, QDir::Files).size(),
                  cancel ? 0 : 1)
            << "no partial file stays";
    }
}
