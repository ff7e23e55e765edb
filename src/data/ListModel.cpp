#include "ListModel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace qh {

namespace {

// A cell reduced to what ordering needs, small enough that the sort moves
// little memory; text stays in its row's buffer.
struct CellKey {
    union {
        qint64 whole;
        double real;
        const char *text;
    };
    qint32 length = 0;
    enum Kind : quint8 { Null, Number, Text } kind = Null;
    bool integer = false;
};

CellKey cellKey(PackedRow row, int columnCount, int column)
{
    CellKey key;
    key.whole = 0;
    switch (RowBuffer::cellType(row, columnCount, column)) {
    case RowBuffer::Null:
        break;
    case RowBuffer::Integer:
        key.kind = CellKey::Number;
        key.integer = true;
        key.whole = RowBuffer::cellInteger(row, columnCount, column);
        break;
    case RowBuffer::Real:
        key.kind = CellKey::Number;
        key.real = RowBuffer::cellReal(row, columnCount, column);
        break;
    default: {
        key.kind = CellKey::Text;
        const QByteArrayView bytes = RowBuffer::cellBytes(row, columnCount, column);
        key.text = bytes.data();
        key.length = qint32(bytes.size());
    }
    }
    return key;
}

// Order of two cells: empty before anything, numbers by value, text by code
// point (UTF-8 byte order is code point order).
int compareKeys(const CellKey &a, const CellKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case CellKey::Null:
        return 0;
    case CellKey::Number: {
        if (a.integer && b.integer)
            return a.whole < b.whole ? -1 : (a.whole > b.whole ? 1 : 0);
        const double x = a.integer ? double(a.whole) : a.real;
        const double y = b.integer ? double(b.whole) : b.real;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case CellKey::Text:
        break;
    }
    const int c = std::memcmp(a.text, b.text, size_t(std::min(a.length, b.length)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

} // namespace

// Steps the statement into `rows`, encoded in `arena`, until it is done
// (true), or until `maxRows` rows or `maxMilliseconds` have gone by (-1: no limit).
bool readRows(Statement &statement, RowArena &arena, ResultSet::Rows &rows, int maxRows, int maxMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (int read = 0; maxRows < 0 || read < maxRows; ++read) {
        // The clock is read every few hundred rows: a row takes microseconds.
        if (maxMilliseconds >= 0 && read % 256 == 255 && clock.elapsed() >= maxMilliseconds)
            return false;
        if (!statement.step())
            return true;
        rows.push_back(statement.packRow(arena));
    }
    return false;
}

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_fillTimer.setInterval(0);
    connect(&m_fillTimer, &QTimer::timeout, this, &ListModel::fillSlice);
}

ListModel::~ListModel()
{
    stopFill();
}

void ListModel::open(Database &db, const QString &sql, const QVariantList &params)
{
    // The rows shown so far go before the new ones are read, so a reload never
    // holds two lists at once; a statement that fails leaves the list empty.
    stopFill();
    beginResetModel();
    dropRows();
    std::unique_ptr<Statement> statement;
    try {
        statement = std::make_unique<Statement>(db, sql);
        statement->bindAll(params);
        m_rows = ResultSet::shapeOf(*statement);
        const bool done =
            readRows(*statement, m_rows.arena(), m_rows.rawRows(), m_fillsInSlices ? kFirstScreenRows : -1, -1);
        if (done)
            statement.reset();
    } catch (...) {
        dropRows();
        endResetModel();
        emit currentRowChanged(-1);
        throw;
    }
    m_db = &db;
    m_sql = sql;
    m_params = params;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_fillStatement = std::move(statement);
    endResetModel();
    watch(db);
    if (m_fillStatement) {
        db.addPendingRead(this);
        m_fillTimer.start();
    }
    emit currentRowChanged(m_current);
    if (!m_fillStatement)
        emit filled();
}

void ListModel::completeFill() const
{
    // Reading the rest changes what the list holds, not what it is.
    if (m_fillStatement)
        const_cast<ListModel *>(this)->settle();
}

void ListModel::settle()
{
    if (!m_fillStatement)
        return;
    ResultSet::Rows rows;
    try {
        readRows(*m_fillStatement, m_rows.arena(), rows, -1, -1);
    } catch (const AppError &e) {
        failFill(e.message());
        return;
    }
    finishWith(std::move(rows));
}

void ListModel::abandon()
{
    // The connection is closing and has forgotten this read already.
    m_fillTimer.stop();
    m_fillStatement.reset();
}

void ListModel::fillSlice()
{
    if (!m_fillStatement) {
        m_fillTimer.stop();
        return;
    }
    ResultSet::Rows rows;
    bool done = false;
    try {
        done = readRows(*m_fillStatement, m_rows.arena(), rows, -1, kSliceMilliseconds);
    } catch (const AppError &e) {
        failFill(e.message());
        return;
    }
    if (done)
        finishWith(std::move(rows));
    else
        appendRows(std::move(rows));
}

void ListModel::appendRows(ResultSet::Rows &&rows)
{
    if (rows.empty())
        return;
    ResultSet::Rows &held = m_rows.rawRows();
    const int at = int(held.size());
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    held.insert(held.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    if (m_current < 0) {
        m_current = 0;
        emit currentRowChanged(m_current);
    }
}

void ListModel::finishWith(ResultSet::Rows &&lastRows)
{
    // The read ends before the views hear of its last rows: whatever they
    // do then (a write settles open reads) finds nothing left to read.
    stopFill();
    appendRows(std::move(lastRows));
    emit filled();
}

void ListModel::failFill(const QString &message)
{
    stopFill();
    beginResetModel();
    dropRows();
    endResetModel();
    emit currentRowChanged(-1);
    emit fillFailed(message);
}

void ListModel::dropRows()
{
    m_rows = ResultSet(); // the arena goes with the last copy of the rows
    m_current = -1;
}

void ListModel::stopFill()
{
    m_fillTimer.stop();
    if (!m_fillStatement)
        return;
    m_fillStatement.reset();
    if (m_db)
        m_db->removePendingRead(this);
}

void ListModel::openRows(Database &db, const QStringList &columns, const QList<QVariantList> &rows)
{
    ResultSet packed(columns, {});
    for (const QVariantList &row : rows)
        packed.rawRows().push_back(packed.arena().encodeValues(row));
    stopFill(); // rows of an earlier statement stop coming
    beginResetModel();
    m_db = &db;
    m_sql.clear();
    m_params.clear();
    m_rows = std::move(packed);
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    watch(db);
    emit currentRowChanged(m_current);
}

void ListModel::close()
{
    stopFill();
    beginResetModel();
    m_db = nullptr;
    m_sql.clear();
    m_params.clear();
    dropRows();
    m_writeTable.clear();
    m_keyColumn.clear();
    m_alsoShows.clear();
    endResetModel();
    emit currentRowChanged(-1);
}

void ListModel::reload()
{
    if (!m_db || m_sql.isEmpty())
        return; // rows given by the caller have no statement to read again
    const QVariant key = m_keyColumn.isEmpty() ? QVariant() : keyValue(m_current);
    const QString table = m_writeTable;
    const QString keyColumn = m_keyColumn;
    open(*m_db, m_sql, m_params);
    m_writeTable = table;
    m_keyColumn = keyColumn;
    if (key.isValid()) {
        for (int r = 0; r < rowCount(); ++r) {
            if (keyValue(r) == key) {
                setCurrentRow(r);
                break;
            }
        }
    }
}

Database &ListModel::database() const
{
    if (!m_db)
        throw DbError(QStringLiteral("数据集没有打开"));
    return *m_db;
}

void ListModel::setWriteTarget(const QString &table, const QString &keyColumn)
{
    m_writeTable = table;
    m_keyColumn = keyColumn;
}

void ListModel::setAlsoShows(const QStringList &tables)
{
    m_alsoShows = tables;
}

qint64 ListModel::approximateBytes() const
{
    completeFill();
    return m_rows.bytesUsed();
}

void ListModel::setCurrentRow(int row)
{
    if (row < -1 || row >= rowCount())
        return;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant ListModel::keyValue(int row) const
{
    return value(row, m_keyColumn);
}

int ListModel::rowOfKey(const QVariant &key) const
{
    completeFill();
    const int column = m_keyColumn.isEmpty() ? -1 : columnIndex(m_keyColumn);
    if (column < 0)
        return -1;
    const int n = columnCount();
    bool numeric = false;
    const qint64 wanted = key.toLongLong(&numeric);
    const auto holds = [&](int r) {
        const PackedRow row = m_rows.rawRow(r);
        if (numeric && RowBuffer::cellType(row, n, column) == RowBuffer::Integer)
            return RowBuffer::cellInteger(row, n, column) == wanted;
        return sameKey(RowBuffer::cellValue(row, n, column), key);
    };
    // The current row first (the one the operator just edited), then from
    // the end, where new rows are.
    if (m_current >= 0 && holds(m_current))
        return m_current;
    for (int r = rowCount() - 1; r >= 0; --r) {
        if (holds(r))
            return r;
    }
    return -1;
}

bool ListModel::setCurrentKey(const QVariant &key)
{
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void ListModel::watch(Database &db)
{
    // A list closed or opened on another connection since hears nothing more
    // from this one (the connection may also be gone before the list is).
    db.watchRowChanges(this, [this, source = &db](const QList<RowChange> &changes) {
        if (m_db == source)
            followRowChanges(changes);
    });
}

PackedRow ListModel::fetchRow(const QVariant &key)
{
    QVariantList params = m_params;
    params << key;
    const ResultSet rs = m_db->query(
        QStringLiteral("select * from (%1) as listed where %2=?").arg(m_sql, Database::quoteIdentifier(m_keyColumn)), params);
    if (rs.isEmpty() || rs.columns().size() != m_rows.columns().size())
        return nullptr;
    return m_rows.arena().copyRow(rs.rawRow(0), rs.columnCount());
}

void ListModel::followRowChanges(const QList<RowChange> &changes)
{
    if (!m_db || m_writeTable.isEmpty() || m_keyColumn.isEmpty())
        return;
    completeFill();
    QList<RowChange> mine;
    bool wholeTable = false;
    for (const RowChange &change : changes) {
        // A row of a table the statement joins may be shown in any number of rows.
        if (m_alsoShows.contains(change.table, Qt::CaseInsensitive))
            wholeTable = true;
        if (change.table.compare(m_writeTable, Qt::CaseInsensitive) != 0)
            continue;
        if (change.kind == RowChange::TableChanged)
            wholeTable = true;
        else if (change.keyColumn.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            mine << change;
    }
    if (wholeTable && !m_sql.isEmpty()) {
        try {
            reload();
        } catch (const AppError &) {
            close(); // better an empty list than rows that do not exist
        }
        return;
    }
    if (mine.isEmpty())
        return;
    // Past a few hundred rows (an import, a recompute) one reading of the
    // statement costs less than a statement per row.
    constexpr int kRowsFetchedOneByOne = 200;
    const QVariant currentKey = keyValue(m_current);
    try {
        if (mine.size() > kRowsFetchedOneByOne && !m_sql.isEmpty()) {
            reload();
            return;
        }
        // Each written row is read through the list's own statement: a row
        // it selects is shown (in place, or at the end when new), a row it no
        // longer selects leaves the list. Rows given by the caller only drop
        // what was removed.
        QList<QVariant> leaving;
        for (const RowChange &change : std::as_const(mine)) {
            if (change.kind == RowChange::Removed) {
                leaving << change.key;
                continue;
            }
            if (m_sql.isEmpty())
                continue;
            const PackedRow fetched = fetchRow(change.key);
            // A new key is not in the list yet: no need to look through it.
            const int row = change.kind == RowChange::Added ? -1 : rowOfKey(change.key);
            if (!fetched) {
                if (row >= 0)
                    leaving << change.key;
            } else if (row >= 0) {
                m_rows.rawRows()[size_t(row)] = fetched;
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            } else {
                const int at = rowCount();
                beginInsertRows({}, at, at);
                m_rows.rawRows().push_back(fetched);
                endInsertRows();
            }
        }
        removeRowsOfKeys(leaving);
    } catch (const AppError &) {
        // The row could not be read: show what the statement holds now.
        try {
            reload();
        } catch (const AppError &) {
            close(); // better an empty list than rows that do not exist
        }
        return;
    }
    if (m_current < 0 && !m_rows.isEmpty()) {
        m_current = 0;
        emit currentRowChanged(m_current);
    } else if (!sameKey(keyValue(m_current), currentKey)) {
        emit currentRowChanged(m_current);
    }
}

void ListModel::removeRowsOfKeys(const QList<QVariant> &keys)
{
    if (keys.isEmpty())
        return;
    QList<int> rows;
    for (const QVariant &key : keys) {
        const int row = rowOfKey(key);
        if (row >= 0)
            rows << row;
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int current = m_current;
    for (int row : std::as_const(rows)) {
        beginRemoveRows({}, row, row);
        m_rows.rawRows().erase(m_rows.rawRows().begin() + row);
        endRemoveRows();
        if (row < current)
            --current;
    }
    const int before = m_current;
    m_current = m_rows.isEmpty() ? -1 : std::clamp(current, 0, rowCount() - 1);
    if (m_current != before)
        emit currentRowChanged(m_current);
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rawRows().size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns().size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int n = int(m_rows.columns().size());
    const PackedRow row = m_rows.rawRows()[size_t(index.row())];
    if (RowBuffer::cellType(row, n, index.column()) == RowBuffer::Blob)
        return role == Qt::EditRole ? RowBuffer::cellValue(row, n, index.column()) : QVariant();
    return RowBuffer::cellValue(row, n, index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_rows.columns().size())
        return m_rows.columns().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    sortBy({{column, order}});
}

void ListModel::sortBy(const QList<QPair<int, Qt::SortOrder>> &keys)
{
    completeFill();
    const int n = int(m_rows.columns().size());
    for (const auto &key : keys) {
        if (key.first < 0 || key.first >= n)
            return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The keys are read out of the packed rows once, so that the sort compares
    // small values side by side instead of decoding two rows per comparison.
    // Texts are copied side by side as well: comparing them then reads one
    // compact block rather than 100,000 rows scattered over the heap.
    std::vector<std::vector<CellKey>> keyCells(keys.size());
    std::vector<QByteArray> textBlocks(keys.size());
    for (size_t k = 0; k < keyCells.size(); ++k) {
        const int column = keys[qsizetype(k)].first;
        keyCells[k].reserve(m_rows.rawRows().size());
        qsizetype textBytes = 0;
        for (const PackedRow row : m_rows.rawRows()) {
            keyCells[k].push_back(cellKey(row, n, column));
            textBytes += keyCells[k].back().length;
        }
        QByteArray &block = textBlocks[k];
        block.reserve(textBytes);
        for (CellKey &key : keyCells[k]) {
            if (key.kind == CellKey::Text) {
                const qsizetype at = block.size();
                block.append(key.text, key.length);
                key.whole = at; // an offset until the block is complete
            }
        }
        for (CellKey &key : keyCells[k]) {
            if (key.kind == CellKey::Text)
                key.text = block.constData() + key.whole;
        }
    }
    struct Entry {
        CellKey first;
        int row;
    };
    std::vector<Entry> entries(m_rows.rawRows().size());
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = {keyCells[0][i], int(i)};
    const bool firstAscending = keys.first().second == Qt::AscendingOrder;
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = compareKeys(a.first, b.first);
        if (c != 0)
            return firstAscending ? c < 0 : c > 0;
        for (size_t k = 1; k < keyCells.size(); ++k) {
            c = compareKeys(keyCells[k][size_t(a.row)], keyCells[k][size_t(b.row)]);
            if (c != 0)
                return keys[qsizetype(k)].second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
    // newPosition[old row] = its row after sorting; the current row and the
    // views' persistent indexes follow their rows.
    std::vector<int> newPosition(order.size());
    ResultSet::Rows sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        newPosition[size_t(order[i])] = int(i);
        sorted.push_back(m_rows.rawRows()[size_t(order[i])]);
    }
    m_rows.rawRows() = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after << index(newPosition[size_t(idx.row())], idx.column());
    changePersistentIndexList(before, after);
    const int newCurrent = m_current >= 0 ? newPosition[size_t(m_current)] : -1;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (newCurrent != m_current) {
        m_current = newCurrent;
        emit currentRowChanged(m_current);
    }
}

} // namespace qh
