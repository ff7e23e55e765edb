/*
 * Shows the rows of a ListModel as a table with chosen columns, sort markers in the titles and a
 * row of counts and totals underneath. The list owns the rows and their order; GridModel passes
 * its change signals on to the view and translates grid columns into list columns, with row
 * numbers equal on both sides. DataGrid keeps the list's current row and the view's highlight in
 * step in both directions, and carries a multiple selection over a reload by key. A title click
 * sorts the list itself, and GridFooter follows the header's geometry and adds up from the list's
 * rows.
 */
#include "DataGrid.h"

#include "BusyCursor.h"
#include "Msg.h"
#include "UiBackend.h"
#include "data/ListModel.h"
#include "data/Values.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

// ---------------------------------------------------------------- GridModel

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

// Row and column numbers mean something else under another list, so the switch is wrapped in a
// model reset. A null list is allowed: the grid then has its columns but no rows.
void GridModel::setList(ListModel *list)
{
    beginResetModel();
    if (m_list)
        m_list->disconnect(this);
    m_list = list;
    remap();
    endResetModel();
    if (!list)
        return;
    // The list's reset is opened and closed here as the grid's own. The column mapping is rebuilt
    // between the two, before a view can read data again, because a reset may bring other list
    // columns.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        remap();
        endResetModel();
    });
    // A sort moves rows: the views' persistent indexes (selection, current row)
    // must move with them, or a selection made before a title click would name other people.
    connect(list, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // This goes out before the persistent indexes are read: selection models save their
        // selection as persistent indexes in answer to it, and those must be in the list taken
        // next.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_layoutBefore = persistentIndexList();
        m_layoutRows.clear();
        m_layoutRows.reserve(m_layoutBefore.size());
        // Each grid index gets a partner in the list, always in column 0 since only the row
        // matters. The partners are persistent, so the list's own sort moves them along.
        for (const QModelIndex &idx : std::as_const(m_layoutBefore))
            m_layoutRows << QPersistentModelIndex(m_list->index(idx.row(), 0));
    });
    connect(list, &QAbstractItemModel::layoutChanged, this, [this] {
        QModelIndexList after;
        after.reserve(m_layoutBefore.size());
        for (int i = 0; i < m_layoutBefore.size(); ++i) {
            const QPersistentModelIndex &moved = m_layoutRows[i];
            // Takes the new row from the partner and the column from the old index. If the cell at
            // row 2, column 3 belonged to a record now in row 7, it becomes row 7, column 3. A row
            // that is gone gives an invalid index, which drops it from the selection.
            after << (moved.isValid() ? index(moved.row(), m_layoutBefore[i].column()) : QModelIndex());
        }
        // Must come before layoutChanged is emitted, since the views read their saved indexes back
        // when that signal arrives.
        changePersistentIndexList(m_layoutBefore, after);
        m_layoutBefore.clear();
        m_layoutRows.clear();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
    // Row numbers are the same in the list and the grid, so inserted and removed ranges pass
    // through unchanged.
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(list, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(list, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(list, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // A list column may stand anywhere in the grid, so the whole width of the changed rows is
        // reported. Without columns the last column would be -1 and the index invalid, hence the
        // test.
        if (!m_columns.isEmpty())
            emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
    });
}

// Replacing the columns is a full reset, which also clears the view's selection and current index;
// DataGrid::setColumns puts the current row back afterwards.
void GridModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

// Keeps m_source exactly as long as m_columns, which data() relies on when it indexes both with
// one column number. A negative entry marks a column without a source, and every entry is -1 while
// there is no list. Call it inside a reset whenever the list or the columns change.
void GridModel::remap()
{
    m_source.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_source << (m_list ? m_list->columnIndex(c.field) : -1);
}

// Out-of-range numbers give -1 instead of failing: footer cells stay set when the columns are
// replaced, so the footer may ask for a column that no longer exists.
int GridModel::sourceColumn(int c) const
{
    return c >= 0 && c < m_source.size() ? m_source[c] : -1;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() || !m_list ? 0 : m_list->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_list)
        return {};
    const GridColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const int source = m_source[index.column()];
        if (source < 0)
            return {};
        const QVariant v = m_list->data(m_list->index(index.row(), source), Qt::DisplayRole);
        // Money is turned into text from whole cents, the same conversion the footer's sum uses,
        // so cells and total agree. It has no tooltip.
        if (column.kind == ColumnKind::Money)
            return role == Qt::DisplayRole ? QVariant(values::moneyText(values::storedCents(v))) : QVariant();
        // Only memo cells show their content as a tooltip, as long text is cut off in a
        // single-line row.
        if (role == Qt::ToolTipRole)
            return column.kind == ColumnKind::Memo ? v : QVariant();
        return v;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row titles and out-of-range sections are left to Qt's default, which numbers them.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].kind == ColumnKind::Memo ? Qt::AlignLeft | Qt::AlignVCenter
                                                                               : Qt::AlignCenter);
    return {};
}

// ---------------------------------------------------------------- SortHeader

SortHeader::SortHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

// Markers are kept per logical section, so they stay with their title when the operator drags
// columns into another order. Setting one leaves the other sections' markers alone.
void SortHeader::setMarker(int section, SortMarker marker)
{
    m_markers.insert(section, marker);
    viewport()->update();
}

void SortHeader::clearMarkers()
{
    m_markers.clear();
    viewport()->update();
}

// Reads the caption from the model, so the model needs its new columns before this is asked. With
// a caption of 60 pixels, a margin of 4 and a mark of 12, the result is 60 + 16 + 12 + 4 = 92.
int SortHeader::widthWithMarker(int section) const
{
    // The caption, the style's margins on both sides and the marker beside it.
    const QString text = model() ? model()->headerData(section, orientation()).toString() : QString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int mark = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    QFont font = this->font();
    font.setBold(true); // some styles draw titles bold: room for that too
    return QFontMetrics(font).horizontalAdvance(text) + 4 * margin + mark + 4;
}

void SortHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored before the base class runs, because that call emits sectionClicked, and DataGrid's
    // handler asks for these modifiers at once. The signal itself carries only the section.
    m_lastModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

void SortHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    // The base class fills in the option first, including its own single sort indicator, which is
    // then overwritten from m_markers.
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The style draws the marker of every marked title (a Ctrl click keeps several).
    switch (marker(logicalIndex)) {
    case SortMarker::None:
        option->sortIndicator = QStyleOptionHeader::None;
        break;
    case SortMarker::Up:
        option->sortIndicator = QStyleOptionHeader::SortUp;
        break;
    case SortMarker::Down:
        option->sortIndicator = QStyleOptionHeader::SortDown;
        break;
    }
}

// ---------------------------------------------------------------- GridFooter

class GridFooter : public QWidget {
public:
    // Stays hidden until the first setCell, so a grid without totals gives the space to its rows.
    // The table and model are only borrowed and must outlive it.
    GridFooter(QTableView *table, GridModel *model, QWidget *parent)
        : QWidget(parent), m_table(table), m_model(model)
    {
        setFixedHeight(fontMetrics().height() + 8);
        hide();
    }

    void setCell(int column, const FooterCell &cell)
    {
        m_cells.insert(column, cell);
        show();
        update();
    }

    // The text painted under a column, also used by DataGrid::footerText. A column without a cell
    // gives an empty string.
    QString text(int column) const
    {
        const auto it = m_cells.constFind(column);
        if (it == m_cells.constEnd())
            return {};
        ListModel *list = m_model->list();
        // A count or total of rows still coming would be wrong: it waits for the last row.
        if (list && list->isFilling() && it->kind != FooterCell::Text)
            return QStringLiteral("…");
        switch (it->kind) {
        case FooterCell::Count:
            return QString::number(list ? list->rowCount() : 0);
        case FooterCell::Sum: {
            // Added up once per change of the rows, not at every paint.
            const auto known = m_totals.constFind(column);
            if (known != m_totals.constEnd())
                return *known;
            // Amounts add up in whole cents, so the footer is exact to the cent.
            qint64 cents = 0;
            const int source = m_model->sourceColumn(column);
            if (list && source >= 0) {
                // Sums the list's stored rows directly instead of the displayed texts, which
                // avoids parsing formatted amounts. Without a list or a source column the sum
                // stays 0.
                const ResultSet &rows = list->rows();
                for (int r = 0; r < rows.rowCount(); ++r)
                    cents += values::storedCents(rows.value(r, source));
            }
            // Two decimals use the same money format as the cells; other settings round only the
            // finished total. 123456 cents with 0 decimals becomes "1235", with 1 decimal
            // "1234.6".
            const QString total = it->decimals == 2 ? values::moneyText(cents)
                                                    : QString::number(double(cents) / 100.0, 'f', it->decimals);
            m_totals.insert(column, total);
            return total;
        }
        default:
            return it->text;
        }
    }

    // The rows or columns changed: totals are added up again at the next paint.
    void rowsChanged()
    {
        m_totals.clear();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView *header = m_table->horizontalHeader();
        // The table's contents start to the right of its row titles and frame, and the footer's
        // cells must start at the same place to line up.
        const int offset = m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0;
        p.setPen(palette().color(QPalette::Mid));
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // The viewport position already takes account of horizontal scrolling and moved
            // columns, so c can stay the logical column that m_cells uses.
            const QRect cell(offset + m_table->frameWidth() + header->sectionViewportPosition(c), 0,
                             header->sectionSize(c), height() - 1);
            p.drawRect(cell);
            const QString t = text(c);
            if (!t.isEmpty()) {
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignCenter, t);
                p.setPen(palette().color(QPalette::Mid));
            }
        }
    }

private:
    QTableView *m_table;
    GridModel *m_model;
    QHash<int, FooterCell> m_cells;
    // Finished sums by column, filled by the const text() and therefore mutable. rowsChanged()
    // must empty it whenever amounts may differ, or the footer goes on showing the old total.
    mutable QHash<int, QString> m_totals;
};

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("GridView"));
    m_header = new SortHeader(m_table);
    m_table->setHorizontalHeader(m_header);
    m_model = new GridModel(this);
    // The view creates its selection model here, so the connections to selectionModel() further
    // down must come later. Setting another model on the view would replace that object and leave
    // them behind.
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->verticalHeader()->hide();
    m_header->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_header->setSectionsMovable(true);

    m_footer = new GridFooter(m_table, m_model, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addWidget(m_footer);

    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int section) { clickTitle(section, m_header->lastModifiers()); });
    auto *find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    // Limits the shortcut to focus inside this grid, so several grids in one window can each have
    // their own Ctrl+F and F3 without ambiguity.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &DataGrid::openFind);
    addAction(find);
    auto *findAgain = new QAction(this);
    findAgain->setShortcut(QKeySequence(Qt::Key_F3));
    findAgain->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAgain, &QAction::triggered, this, [this] {
        if (m_lastFind.text.isEmpty())
            openFind();
        else
            findNext(m_lastFind, this);
    });
    addAction(findAgain);
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
    // The row a command acts on (the list's current row) is always a highlighted one.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::followHighlight);
    // Needed besides currentRowChanged: a Ctrl click can take the highlight off the current row
    // without moving the current index, and then only the selection signal comes.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::followHighlight);
    // Moving, resizing or scrolling only shifts the cells, so a repaint is enough. Changes of the
    // rows go through totalAgain, which also drops the sums. A sort needs neither, since order
    // does not alter a total.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_header, &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(m_header, &QHeaderView::sectionMoved, m_footer, repaintFooter);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
    auto totalAgain = [this] { m_footer->rowsChanged(); };
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, totalAgain);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_footer, totalAgain);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_footer, totalAgain);
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, totalAgain);
}

void DataGrid::setList(ListModel *newList)
{
    if (ListModel *old = list())
        old->disconnect(this);
    // Must run before the connections below. Qt calls slots in the order they were connected, so
    // on every reset of the list GridModel reacts first and DataGrid after it.
    m_model->setList(newList);
    if (!newList)
        return;
    connect(newList, &ListModel::currentRowChanged, this, &DataGrid::syncCurrentFromList);
    connect(newList, &ListModel::filled, m_footer, [this] { m_footer->rowsChanged(); });
    // Rows that fail to arrive in the background have no command to report
    // them: the grid says so, and the list is empty.
    connect(newList, &ListModel::fillFailed, this, [this](const QString &message) { Msg::error(message, QStringLiteral("错误"), this); });
    connect(newList, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::rememberSelection);
    // By now GridModel has finished its own reset, which cleared the view's selection. Restoring
    // any earlier would be undone. The current row comes first, then the remembered selection
    // replaces it if any of its rows are left.
    connect(newList, &QAbstractItemModel::modelReset, this, [this] {
        syncCurrentFromList(list()->currentRow());
        restoreSelection();
    });
    // The list may already have a current row, which sent no signal to this grid.
    syncCurrentFromList(newList->currentRow());
}

void DataGrid::rememberSelection()
{
    // A reload (the same statement read again, or a new filter) keeps the rows
    // chosen that are still there, found again by their keys.
    m_selectedKeys.clear();
    m_currentKey.clear();
    ListModel *l = list();
    // In single selection the list's current row is all there is to keep. Leaving here with empty
    // keys makes restoreSelection do nothing, as it also must for a list without a key column.
    if (!l || l->keyColumn().isEmpty() || m_table->selectionMode() != QAbstractItemView::ExtendedSelection)
        return;
    // The list has announced its reset but still holds the old rows, so row numbers can still be
    // turned into keys.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        m_selectedKeys << l->keyValue(index.row());
    if (l->currentRow() >= 0)
        m_currentKey = l->keyValue(l->currentRow());
}

void DataGrid::restoreSelection()
{
    ListModel *l = list();
    if (!l || m_selectedKeys.isEmpty())
        return;
    // Keys are compared as text, so a key that comes back from the reload with another variant
    // type still matches.
    QSet<QString> wanted;
    for (const QVariant &key : std::as_const(m_selectedKeys))
        wanted.insert(key.toString());
    const QString currentKey = m_currentKey.toString();
    m_selectedKeys.clear();
    m_currentKey.clear();
    QItemSelection selection;
    int current = -1;
    for (int r = 0; r < l->rowCount(); ++r) {
        const QString key = l->keyValue(r).toString();
        if (!wanted.contains(key))
            continue;
        selection.select(m_model->index(r, 0), m_model->index(r, m_model->columnCount() - 1));
        // The first surviving row is taken, and the formerly current one replaces it when met.
        // With keys 7, 9 and 12 chosen, 9 current and the new order 12, 7, 9, current goes from
        // row 0 to row 2; if 9 is gone it stays 0.
        if (current < 0 || key == currentKey)
            current = r;
    }
    // None of them is left: the list's own current row stays highlighted.
    if (current < 0)
        return;
    // Selecting comes first: it triggers followHighlight, which may set a different current row,
    // and the next line corrects that. With the rows already highlighted, syncCurrentFromList also
    // leaves the selection intact.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    l->setCurrentRow(current);
    // An invalid current index has column -1, which is raised to 0. NoUpdate moves the current
    // index without touching the selection just restored.
    m_table->selectionModel()->setCurrentIndex(m_model->index(current, qMax(0, m_table->currentIndex().column())),
                                               QItemSelectionModel::NoUpdate);
}

// Passes the view's highlight on to the list: the current row if it is highlighted, otherwise the
// topmost selected row, otherwise -1. If rows 2 and 5 are selected and a Ctrl click takes 5 out,
// the current index stays on 5 but the list gets row 2.
void DataGrid::followHighlight()
{
    ListModel *l = list();
    if (!l || m_model->rowCount() != l->rowCount())
        return; // between a reset of the list and the grid's
    const QItemSelectionModel *selection = m_table->selectionModel();
    const QModelIndex current = m_table->currentIndex();
    int row = -1;
    if (current.isValid() && selection->isRowSelected(current.row(), {})) {
        row = current.row();
    } else {
        const QList<int> rows = selectedRows();
        if (!rows.isEmpty())
            row = rows.first();
    }
    l->setCurrentRow(row);
}

// The opposite direction of followHighlight. The early return for a row already current and
// highlighted also ends the round trip between the two, since each sets off the other's signals.
void DataGrid::syncCurrentFromList(int row)
{
    const QModelIndex current = m_table->currentIndex();
    QItemSelectionModel *selection = m_table->selectionModel();
    // When the current row leaves the list, the view moves its current index
    // onto the row that takes its place without highlighting it: that row is
    // highlighted here, since it is the one commands now act on.
    if (row < 0 || (current.isValid() && current.row() == row && selection->isRowSelected(row, {})))
        return;
    // Keeps the column, so following the list does not make the view jump sideways.
    const int column = current.isValid() ? current.column() : 0;
    // A row that is part of the operator's selection becomes current without undoing that selection.
    const QItemSelectionModel::SelectionFlags how = selection->isRowSelected(row, {})
        ? QItemSelectionModel::NoUpdate
        : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selection->setCurrentIndex(m_model->index(row, column), how);
}

void DataGrid::setColumns(const QVector<GridColumn> &columns)
{
    // Comes first because the widths below are measured from the new captions. The old markers are
    // cleared since they are tied to column numbers that now mean other fields.
    m_model->setColumns(columns);
    m_header->clearMarkers();
    for (int c = 0; c < columns.size(); ++c) {
        // A sort marker never clips its title.
        m_table->setColumnWidth(c, qMax(columns[c].width, m_header->widthWithMarker(c)));
        // A hidden column keeps its number, so footer cells, markers and look-ups count it like a
        // visible one.
        m_table->setColumnHidden(c, !columns[c].visible);
    }
    // New columns reset the view: show the list's current row again.
    if (list())
        syncCurrentFromList(list()->currentRow());
}

// The size at which the given number of rows fits without scrolling. Room for both scroll bars is
// included whether they show or not.
QSize DataGrid::sizeForRows(int rows) const
{
    const int frame = 2 * m_table->frameWidth();
    const QHeaderView *rowHeader = m_table->verticalHeader();
    const int width = m_header->length() + (rowHeader->isVisible() ? rowHeader->width() : 0) + frame +
                      m_table->verticalScrollBar()->sizeHint().width();
    const int height = m_header->sizeHint().height() + rows * rowHeader->defaultSectionSize() + frame +
                       m_table->horizontalScrollBar()->sizeHint().height() + m_footer->sizeHint().height();
    return {width, height};
}

// The mode also decides whether a reload keeps the selection: rememberSelection works only with
// ExtendedSelection.
void DataGrid::setMultiSelect(bool multi)
{
    m_table->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives no order to rely on. Ascending order is what lets followHighlight
    // take the first entry as the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::setHint(const QString &hint)
{
    m_table->setToolTip(hint);
}

void DataGrid::setFooter(int column, const FooterCell &cell)
{
    m_footer->setCell(column, cell);
}

QString DataGrid::footerText(int column) const
{
    return m_footer->text(column);
}

void DataGrid::openFind()
{
    GridFindDialog dialog(this, m_lastFind);
    ui::backend().runModal(&dialog);
    // Kept however the dialog was closed, so the next Ctrl+F opens with the same entries and F3
    // can repeat the search.
    m_lastFind = dialog.request();
}

bool DataGrid::findNext(const GridFindRequest &request, QWidget *messageParent)
{
    m_lastFind = request;
    if (ListModel *l = list())
        l->completeFill(); // the row looked for may not have arrived yet
    const QModelIndex current = m_table->currentIndex();
    // Without a current row the search is given -1 as its position, and a negative result means
    // nothing was found. The current row and selection then stay as they are.
    const int row = findGridRow(*m_model, request, current.isValid() ? current.row() : -1);
    if (row < 0) {
        Msg::info(QStringLiteral("找不到“%1”！").arg(request.text), QStringLiteral("提示"), messageParent);
        return false;
    }
    // A request without a particular column leaves the operator in the present one, or in column 0
    // when there is no current cell.
    const int column = request.column >= 0 ? request.column : qMax(0, current.column());
    const QModelIndex found = m_model->index(row, column);
    // Selecting the row as well as moving to it lets followHighlight make the found row the list's
    // current one.
    m_table->selectionModel()->setCurrentIndex(
        found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(found);
    return true;
}

void DataGrid::clickTitle(int column, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Read before anything changes: this marker decides both the sort order and the next marker,
    // and clearMarkers() below would erase it.
    const SortMarker before = m_header->marker(column);
    ListModel *l = list();
    const int source = m_model->sourceColumn(column);
    if (l && source >= 0) {
        BusyCursor busy;
        // A down-marker sorts ascending; no marker or an up-marker sorts descending.
        l->sort(source, before == SortMarker::Down ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // On an unmarked column that is neither text nor memo, the first click sorts descending and
    // shows Down, the second sorts ascending and shows Up, and the third is descending again.
    SortMarker after;
    switch (before) {
    case SortMarker::None: {
        const ColumnKind kind = m_model->columns()[column].kind;
        after = kind == ColumnKind::Text || kind == ColumnKind::Memo ? SortMarker::Up : SortMarker::Down;
        break;
    }
    case SortMarker::Down:
        after = SortMarker::Up;
        break;
    default:
        after = SortMarker::Down;
    }
    // A plain click leaves only this title marked. With Ctrl the other titles keep their markers,
    // while the sort call above still names just the clicked column.
    if (!(modifiers & Qt::ControlModifier))
        m_header->clearMarkers();
    m_header->setMarker(column, after);
}

} // namespace qh
