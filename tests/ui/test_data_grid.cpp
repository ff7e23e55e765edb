/*
 * Tests the grid that shows a list model: sorting by title clicks, the current row and the
 * selection, footers, the find dialog, and its behaviour when rows are written, rolled back or
 * still arriving. Clicks and keys go to the grid, and the effect is mostly read from the list, as
 * the two must agree at any time. Writes made through insertRow, updateRow and deleteRow reach an
 * open list that has a write target without a reload, whereas plain SQL needs one.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Fixture with three people in a list and a visible grid on top of it. Each test gets a new set,
// so sorting or deleting in one does not affect the next.
class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // (BID, Name, BirthDate): names and dates both out of order.
        const std::vector<std::tuple<const char *, const char *, const char *>> people = {
            {"0001", "b", "1990-05-01"}, {"0002", "c", "1985-01-20"}, {"0003", "a", "2001-11-11"}};
        // A person is added with number and name only, so the birth date is written in a second
        // step through the returned id.
        for (const auto &[bid, name, birth] : people) {
            const qint64 id = archive.addPerson(QString::fromUtf8(bid), QString::fromUtf8(name));
            archive.db().exec(QStringLiteral("update baseinfo set BirthDate=? where id=?"), {birth, id});
        }
        // Ordered by id, the rows start as 0001, 0002, 0003 with the names b, c, a. Only people
        // with sflz 0 are listed, so changing that value takes a row out of the list.
        list().open(archive.db(), QStringLiteral("select * from baseinfo where sflz=0 order by id"));
        grid.setColumns({{QStringLiteral("BID"), QStringLiteral("编号")},
                         {QStringLiteral("Name"), QStringLiteral("姓名")},
                         {QStringLiteral("BirthDate"), QStringLiteral("出生日期"), 90, ColumnKind::Date}});
        grid.setList(&list());
        // The grid needs a size and has to be on screen before a test clicks on it, as the click
        // positions come from the laid out header and rows.
        grid.resize(500, 300);
        grid.show();
        QApplication::processEvents();
    }

    ListModel &list() { return archive.dm().UniQuery1(); }

    // Returns one field of all rows in the list's present order. It reads the list, not the grid,
    // so it shows that a title click reorders the data itself.
    QStringList column(const char *field)
    {
        QStringList values;
        for (int r = 0; r < list().rowCount(); ++r)
            values << list().text(r, QString::fromLatin1(field));
        return values;
    }

    // Clicks a title as an operator would, 5 pixels inside its left edge and halfway down. The
    // position is worked out in the header's viewport, which is also the widget that receives the
    // click.
    void clickTitleWithMouse(int section, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = grid.header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

    // Declared before the grid, so the grid is destroyed first, while the list it shows still
    // exists.
    TempArchive archive;
    DataGrid grid;
};

} // namespace

TEST_F(DataGridTest, DateColumnSortsDescendingAscendingDescending)
{
    // Section 2 is the date column. The first click sorts the newest date to the top, and from
    // then on each click turns the order round. The marker is Down for descending and Up for
    // ascending.
    clickTitleWithMouse(2);
    EXPECT_EQ(column("BirthDate"), (QStringList{"2001-11-11", "1990-05-01", "1985-01-20"}));
    EXPECT_EQ(grid.header()->marker(2), SortMarker::Down);
    clickTitleWithMouse(2);
    EXPECT_EQ(column("BirthDate"), (QStringList{"1985-01-20", "1990-05-01", "2001-11-11"}));
    EXPECT_EQ(grid.header()->marker(2), SortMarker::Up);
    clickTitleWithMouse(2);
    EXPECT_EQ(column("BirthDate"), (QStringList{"2001-11-11", "1990-05-01", "1985-01-20"}));
    EXPECT_EQ(grid.header()->marker(2), SortMarker::Down);
}

TEST_F(DataGridTest, TextColumnSortsDescendingTwiceThenAscending)
{
    // In a text column order and marker do not change together: the first two clicks both sort
    // descending, with the marker Up and then Down, and the third sorts ascending with Up again.
    // The marker therefore does not tell the direction here.
    const QStringList descending{"c", "b", "a"};
    clickTitleWithMouse(1);
    EXPECT_EQ(column("Name"), descending);
    EXPECT_EQ(grid.header()->marker(1), SortMarker::Up);
    clickTitleWithMouse(1);
    EXPECT_EQ(column("Name"), descending);
    EXPECT_EQ(grid.header()->marker(1), SortMarker::Down);
    clickTitleWithMouse(1);
    EXPECT_EQ(column("Name"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(grid.header()->marker(1), SortMarker::Up);
}

TEST_F(DataGridTest, CtrlKeepsOtherMarkersButSortsByTheClickedColumnAlone)
{
    clickTitleWithMouse(2);
    // With Ctrl the date column keeps its marker but no longer takes part in the sorting. By dates
    // the names would run a, b, c; the expected c, b, a comes from the name column alone.
    clickTitleWithMouse(1, Qt::ControlModifier);
    EXPECT_EQ(grid.header()->marker(2), SortMarker::Down);
    EXPECT_EQ(grid.header()->marker(1), SortMarker::Up);
    EXPECT_EQ(column("Name"), (QStringList{"c", "b", "a"}));
    // A click without Ctrl removes the markers of all other columns, including those set with
    // Ctrl.
    clickTitleWithMouse(0);
    EXPECT_EQ(grid.header()->marker(1), SortMarker::None);
    EXPECT_EQ(grid.header()->marker(2), SortMarker::None);
}

TEST_F(DataGridTest, DoubleClickOnADataRowRunsModifyButNotOnTheTitleRow)
{
    QSignalSpy modify(&grid, &DataGrid::rowDoubleClicked);
    QHeaderView *header = grid.header();
    // The title row comes first, while the count is still zero, so a signal from it could not be
    // confused with one from a data row.
    qh::test::doubleClick(header->viewport(), QPoint(10, header->height() / 2));
    EXPECT_EQ(modify.count(), 0);

    QTableView *table = grid.table();
    // The rectangle is in coordinates of the table's viewport, so the double click is sent there
    // and not to the table.
    const QRect second = table->visualRect(table->model()->index(1, 0));
    qh::test::doubleClick(table->viewport(), second.center());
    ASSERT_EQ(modify.count(), 1);
    // The signal carries the row number, here 1 for the second row.
    EXPECT_EQ(modify.first().first().toInt(), 1);
    EXPECT_EQ(list().currentRow(), 1) << "the clicked row becomes the list's current row";
}

TEST_F(DataGridTest, CurrentRowFollowsTheListAndSelectionsCanSpanRows)
{
    // The row is changed on the list only; the grid has to follow with both its current cell and
    // its selection.
    list().setCurrentRow(2);
    EXPECT_EQ(grid.table()->currentIndex().row(), 2);
    EXPECT_EQ(grid.selectedRows(), QList<int>{2});

    grid.setMultiSelect(true);
    QTableView *table = grid.table();
    // The plain click replaces the selection of row 2 with row 0, and the Ctrl click then adds row
    // 2 again, which gives 0 and 2.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 0)).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualRect(table->model()->index(2, 0)).center());
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 2}));
}

TEST_F(DataGridTest, FooterCountsAndSumsTheShownRows)
{
    // The values are written with plain SQL, so the list shows them only after the reload below.
    // Person 0002 gets none.
    archive.db().exec(QStringLiteral("update baseinfo set gl=? where BID='0001'"), {12});
    archive.db().exec(QStringLiteral("update baseinfo set gl=? where BID='0003'"), {3});
    list().reload();
    grid.setColumns({{QStringLiteral("BID"), QStringLiteral("编号")},
                     {QStringLiteral("Name"), QStringLiteral("姓名")},
                     {QStringLiteral("gl"), QStringLiteral("工龄"), 60, ColumnKind::Number}});
    grid.setFooter(0, {FooterCell::Text, QStringLiteral("合计:")});
    grid.setFooter(1, {FooterCell::Count, {}});
    // The last value is the number of decimals: 12 and 3 add up to "15.0".
    grid.setFooter(2, {FooterCell::Sum, {}, 1});
    EXPECT_EQ(grid.footerText(0), QStringLiteral("合计:"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("3"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("15.0"));
    list().setCurrentRow(0);
    // The list must know its table and key column before currentKey() can name the row and before
    // the deletion can be matched to it.
    list().setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    deleteRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), list().currentKey());
    // No reload is called: the footer follows the deletion by itself. Without the 12 of person
    // 0001, two rows and a sum of 3.0 remain.
    EXPECT_EQ(grid.footerText(1), QStringLiteral("2"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("3.0"));
}

TEST_F(DataGridTest, ColumnsShowFieldsByNameWithCaptions)
{
    QAbstractItemModel *model = grid.table()->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("0001"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("1990-05-01"));
    // Closing the list empties the grid at once, although the list is still attached.
    list().close();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(DataGridTest, SelectedRowsFollowTheirPeopleThroughASort)
{
    grid.setMultiSelect(true);
    QItemSelectionModel *selection = grid.table()->selectionModel();
    // Rows are selected through the selection model, so no mouse click or change of the current
    // row plays a part.
    for (int row : {0, 2})
        selection->select(grid.gridModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Translates the selected rows into personal numbers and sorts them, because after a title
    // click the same people are found in other rows.
    const auto chosen = [this] {
        QStringList numbers;
        for (int row : grid.selectedRows())
            numbers << list().text(row, QStringLiteral("BID"));
        numbers.sort();
        return numbers;
    };
    ASSERT_EQ(chosen(), (QStringList{"0001", "0003"}));
    // Three clicks cover both directions of a text column. Sorted descending the rows are c, b, a,
    // so 0001 and 0003 move from rows 0 and 2 to rows 1 and 2, and the selection has to move with
    // them.
    for (int click = 0; click < 3; ++click) {
        clickTitleWithMouse(1);
        EXPECT_EQ(chosen(), (QStringList{"0001", "0003"})) << "after title click " << click + 1;
    }
}

TEST_F(DataGridTest, FindWalksTheMatchesOfAColumnRoundTheEndAndUpwards)
{
    // Names b, c, a; the shown text is matched, letter case ignored.
    const struct {
        const char *text;
        // A value of -1 searches all columns.
        int column;
        bool wholeCell, upwards;
        // The search begins next to the row in from, below it or above it; -1 begins before the
        // first row. An expected value of -1 means no match.
        int from, expected;
    } cases[] = {
        {"000", 0, false, false, -1, 0},  {"000", 0, false, false, 0, 1}, {"000", 0, false, false, 2, 0},
        {"000", 0, false, true, 0, 2},    {"A", 1, false, false, -1, 2},  {"0003", -1, true, false, 0, 2},
        {"000", 0, true, false, 0, -1},   {"1985", -1, false, false, 2, 1}, {"x", -1, false, false, 0, -1},
        {"2001-11-11", 2, true, false, 0, 2},
    };
    // All numbers contain 000, so these cases show the walk itself: from row 0 down to 1, from row
    // 2 round the end to 0, from row 0 upwards to 2. As a whole cell 000 matches nothing, and "A"
    // finds the name a in row 2.
    for (const auto &c : cases) {
        GridFindRequest request{QString::fromUtf8(c.text), c.column, c.wholeCell, c.upwards};
        EXPECT_EQ(findGridRow(*grid.gridModel(), request, c.from), c.expected) << c.text << " from " << c.from;
    }
}

TEST_F(DataGridTest, CtrlFOpensTheFindDialogThatMovesTheCurrentRowAndSaysWhenNothingMatches)
{
    qh::ui::TestRecorder recorder;
    // Puts the current cell into the name column, which the dialog is expected to offer first.
    grid.table()->setCurrentIndex(grid.gridModel()->index(0, 1));
    grid.table()->setFocus();
    recorder.onNextDialog([&](QDialog *dialog) {
        auto *column = qh::test::child<QComboBox>(dialog, "cmbFindColumn");
        EXPECT_EQ(column->currentText(), QStringLiteral("姓名")) << "starts in the operator's column";
        column->setCurrentIndex(column->findText(QStringLiteral("编号")));
        // Every number contains this text, so each click on the button must move exactly one row
        // on, from 0 to 1 and then to 2.
        qh::test::setText(dialog, "edtFindText", QStringLiteral("000"));
        qh::test::click(dialog, "btnFindNext");
        EXPECT_EQ(list().currentRow(), 1);
        qh::test::click(dialog, "btnFindNext");
        EXPECT_EQ(list().currentRow(), 2);
        qh::test::setText(dialog, "edtFindText", QStringLiteral("9999"));
        qh::test::click(dialog, "btnFindNext");
        EXPECT_EQ(list().currentRow(), 2) << "no match leaves the row";
        // This text is typed but not searched for before closing. The F3 check below expects row
        // 0, which a repeat of 9999 could not reach.
        qh::test::setText(dialog, "edtFindText", QStringLiteral("0001"));
        qh::test::click(dialog, "btnClose");
    });
    QTest::keyClick(grid.table(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(recorder.unhandledDialogs(), 0);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("找不到“9999”！")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));

    // F3 repeats the last search without the dialog.
    QTest::keyClick(grid.table(), Qt::Key_F3);
    EXPECT_EQ(list().currentRow(), 0);
    // Moving by a find must also move the selection, not add the found row to the old one.
    EXPECT_EQ(grid.table()->selectionModel()->selectedRows().size(), 1);
}

TEST_F(DataGridTest, TheSortedColumnsTitleShowsItsMarker)
{
    // Counts dark pixels in a strip 12 pixels wide near the right end of a title. Two pixels are
    // left out at the right, top and bottom so that border lines do not count.
    const auto markerPixels = [this](int section) {
        QHeaderView *header = grid.header();
        const QImage image = header->grab().toImage();
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        int dark = 0;
        for (int x = right - 14; x < right - 2; ++x) {
            for (int y = 2; y < image.height() - 2; ++y)
                dark += qGray(image.pixel(x, y)) < 110;
        }
        return dark;
    };
    // Without a marker the strip is empty, so the caption does not reach into it and later counts
    // can be put down to the marker.
    EXPECT_EQ(markerPixels(2), 0);
    grid.clickTitle(2);
    QApplication::processEvents();
    EXPECT_GT(markerPixels(2), 6) << "the date column shows its marker";
    grid.clickTitle(1);
    QApplication::processEvents();
    EXPECT_EQ(markerPixels(2), 0) << "a click on another title clears it";
    EXPECT_GT(markerPixels(1), 6);
}

TEST_F(DataGridTest, TheGridModelStaysConsistentThroughWritesSortsAndRollbacks)
{
    // The tester checks the model on every change it announces and, in this mode, aborts the test
    // program at the first contradiction. Much of what is tested here therefore happens without a
    // visible check.
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list().setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    list().setCurrentRow(1);
    // The key and not the row number is kept, since the sort and the writes below move the row
    // about.
    const QVariant operatorsRow = list().currentKey();
    Database &db = archive.db();
    insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
              {{QStringLiteral("id"), 50}, {QStringLiteral("BID"), QStringLiteral("0050")},
               {QStringLiteral("Name"), QStringLiteral("d")}, {QStringLiteral("sflz"), 0}});
    clickTitleWithMouse(1);
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), 50, {{QStringLiteral("Name"), QStringLiteral("0")}});
    deleteRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), list().keyValue(0));
    {
        // The transaction is left without a commit, so the end of this block takes the deletion
        // back and the row has to return to the list.
        Transaction rolledBack(db);
        deleteRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), operatorsRow);
    }
    // Three people and one inserted make four; one deletion lasts and the other is rolled back, so
    // three remain.
    EXPECT_EQ(grid.gridModel()->rowCount(), 3);
    EXPECT_TRUE(sameKey(list().currentKey(), operatorsRow)) << "the operator's row stays current";
    EXPECT_EQ(grid.table()->currentIndex().row(), list().currentRow()) << "and highlighted";
    // Reloading and closing also happen under the tester's eyes, as both replace or remove all
    // rows.
    list().reload();
    list().close();
    EXPECT_EQ(grid.gridModel()->rowCount(), 0);
}

TEST_F(DataGridTest, AListFillingInSlicesShowsNoCountOrTotalUntilItsLastRowAndFindsRowsStillToCome)
{
    // More rows than two first screens, so that the list cannot be complete when open() returns.
    constexpr int notes = 2 * ListModel::kFirstScreenRows + 10;
    // One statement makes all notes: the recursive part counts from 1 to the bound number, and
    // each title is 笔记 followed by its id.
    archive.db().exec(QStringLiteral("insert into daily (id, DailyTitle) with recursive n(i) as (select 1 union all "
                                     "select i + 1 from n where i < ?) select i, '笔记' || i from n"),
                      {notes});
    ListModel notesList;
    // Set before open(), so that the list hands over its first rows and fetches the rest later.
    notesList.setFillsInSlices(true);
    grid.setColumns({{QStringLiteral("DailyTitle"), QStringLiteral("标题")},
                     {QStringLiteral("id"), QStringLiteral("序号"), 60, ColumnKind::Number}});
    grid.setList(&notesList);
    grid.setFooter(0, {FooterCell::Count, {}});
    grid.setFooter(1, {FooterCell::Sum, {}, 0});
    notesList.open(archive.db(), QStringLiteral("select * from daily order by id"));
    ASSERT_TRUE(notesList.isFilling());
    // A count or sum over the rows so far would look final, so both cells show "…" until the last
    // row is in.
    EXPECT_EQ(grid.footerText(0), QStringLiteral("…"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("…"));
    // The later slices arrive while events are processed. Set up before the wait, the spy cannot
    // miss the signal.
    QSignalSpy filled(&notesList, &ListModel::filled);
    ASSERT_TRUE(filled.wait(5000));
    EXPECT_EQ(grid.footerText(0), QString::number(notes));
    // The ids run from 1 to the number of notes, so their sum is n * (n + 1) / 2; for 10 notes
    // that would be 55.
    EXPECT_EQ(grid.footerText(1), QString::number(notes * (notes + 1) / 2));

    // A find started before the last row came looks through every row.
    qh::ui::TestRecorder recorder;
    notesList.open(archive.db(), QStringLiteral("select * from daily order by id"));
    ASSERT_TRUE(notesList.isFilling());
    // The title of the very last note, which is still missing when the search begins. It is looked
    // for as a whole cell, downwards.
    const QString last = QStringLiteral("笔记%1").arg(notes);
    EXPECT_TRUE(grid.findNext({last, 0, true, false}, &grid));
    EXPECT_EQ(notesList.fieldText(QStringLiteral("DailyTitle")), last);
    EXPECT_TRUE(recorder.messages().isEmpty());

    // Rows that fail to arrive: the grid says why, and shows none.
    notesList.open(archive.db(), QStringLiteral("select id, case when id > 150 then abs(-9223372036854775807 - 1) "
                                                "end as DailyTitle from daily order by id"));
    // SQLite cannot return the absolute value of the smallest 64-bit integer and reports an
    // overflow. As the expression is reached only for ids above 150, the error comes in the middle
    // of filling and not with the first row.
    QSignalSpy failed(&notesList, &ListModel::fillFailed);
    ASSERT_TRUE(failed.wait(5000));
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("integer overflow")));
    // The rows that had arrived before the error are dropped too, and the count becomes 0 instead
    // of staying at "…".
    EXPECT_EQ(grid.gridModel()->rowCount(), 0);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("0"));
    // The second list is local and goes before the grid does, so the grid is given back the
    // fixture's list first.
    grid.setList(&list());
}

// A write that takes the highlighted row out of the list (a transfer out of
// the shown department, a deletion) leaves a row highlighted, and that row is
// the one the next command acts on.
TEST_F(DataGridTest, TheRowACommandActsOnIsTheHighlightedOneAfterTheCurrentRowLeaves)
{
    list().setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    Database &db = archive.db();
    struct Case {
        const char *what;
        // The row made current before the write; -1 stands for the last row, whatever the number
        // of rows.
        int current;
        bool deleted; // else changed so that the list's statement no longer selects it
    };
    const Case cases[] = {{"middle row deleted", 1, true},
                          {"middle row leaves the filter", 1, false},
                          {"last row deleted", -1, true},
                          {"first row leaves the filter", 0, false}};
    // Each case is run in both selection modes, since a grid that allows several rows could be
    // left with none or with an old one selected.
    for (const bool multi : {false, true})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(multi ? "several rows may be chosen" : "one row at a time");
        grid.setMultiSelect(multi);
        // Each case begins with three rows in id order. A person who left the filter is put back;
        // a deleted one is replaced by a new person, whose id is left to the table.
        list().reload();
        // At least one row has to remain after the write, otherwise there would be none to
        // highlight.
        ASSERT_GE(list().rowCount(), 2);
        const int row = c.current < 0 ? list().rowCount() - 1 : c.current;
        // The row is chosen in the table, as an operator would, and the check below makes sure the
        // list has taken it over.
        grid.table()->selectRow(row);
        QApplication::processEvents();
        ASSERT_EQ(list().currentRow(), row);
        // Taken before the write, because afterwards the current row is already another one.
        const QVariant leaving = list().currentKey();
        if (c.deleted)
            deleteRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), leaving);
        else
            updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), leaving, {{QStringLiteral("sflz"), 1}});
        // Lets waiting events run, so that the checks see the grid as the operator would.
        QApplication::processEvents();
        ASSERT_GE(list().currentRow(), 0) << "a row is still the current one";
        EXPECT_FALSE(sameKey(list().currentKey(), leaving));
        EXPECT_EQ(grid.table()->currentIndex().row(), list().currentRow());
        // Exactly one row is selected, and it is the list's current one; a command using either of
        // them would act on the same person.
        EXPECT_EQ(grid.selectedRows(), QList<int>{list().currentRow()}) << "and it is the highlighted one";
        // Put the row back for the next case.
        if (c.deleted)
            insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
                      {{QStringLiteral("BID"), QStringLiteral("0009")}, {QStringLiteral("Name"), QStringLiteral("z")},
                       {QStringLiteral("sflz"), 0}});
        else
            updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), leaving, {{QStringLiteral("sflz"), 0}});
    }
}
