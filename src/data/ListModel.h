#pragma once

#include "Database.h"
#include "RowWrites.h"

#include <QAbstractTableModel>
#include <QPair>
#include <QTimer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace qh {

// The rows of one statement as a table model: fields by name, a current row,
// a stable in-memory sort for title clicks and the row count for footers.
// A list with a key (setWriteTarget) follows the committed writes of its
// table's rows (RowWrites): it fetches or drops just the row written, keeping
// the operator's current row, instead of reading the whole statement again.
//
// A list a window shows may fill in slices (setFillsInSlices): open() reads
// the first screen of rows and returns, and the rest follow a few milliseconds
// at a time between turns of the event loop, so a window of 100,000 rows
// shows its first rows at once. Whatever needs every row (rows(), a sort, a
// key look-up, a write to the file) reads the rest first.
class ListModel : public QAbstractTableModel, private PendingRead {
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    // Rows read by open() before it returns when filling in slices, and the
    // time each later slice may take.
    static constexpr int kFirstScreenRows = 100;
    static constexpr int kSliceMilliseconds = 20;
    void setFillsInSlices(bool inSlices) { m_fillsInSlices = inSlices; }
    bool fillsInSlices() const { return m_fillsInSlices; }
    // True while rows of the last statement are still to come.
    bool isFilling() const { return m_fillStatement != nullptr; }
    // Reads the rows still to come now. A failure empties the list and is
    // told by fillFailed, as for a slice.
    void completeFill() const;

    // Runs the statement and holds its rows; the first row becomes current.
    // The rows held before are let go first (a reload never holds two lists);
    // a statement that fails leaves the list empty.
    void open(Database &db, const QString &sql, const QVariantList &params = {});
    // Holds rows the caller computed (no statement: reload() keeps them).
    void openRows(Database &db, const QStringList &columns, const QList<QVariantList> &rows);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // The connection the list was opened on; DbError when it is closed.
    Database &database() const;
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Runs the last statement again and keeps the current row on the same key when it still exists.
    void reload();

    // The table whose rows the list shows, and the key column naming a row in
    // both the table and the statement's columns.
    void setWriteTarget(const QString &table, const QString &keyColumn);
    const QString &writeTable() const { return m_writeTable; }
    // Other tables the statement reads (the employee's name beside a side
    // record): a committed write to one of them reads the list again.
    void setAlsoShows(const QStringList &tables);
    const QString &keyColumn() const { return m_keyColumn; }
    // The key of a row (the write target's key column), invalid when there is none.
    QVariant keyValue(int row) const;
    // The row holding the key, -1 when the list does not show it.
    int rowOfKey(const QVariant &key) const;
    // Makes the row holding the key current; false (nothing changes) when the list does not show it.
    bool setCurrentKey(const QVariant &key);
    // The key of the current row, invalid when there is none.
    QVariant currentKey() const { return keyValue(m_current); }

    const QStringList &columns() const { return m_rows.columns(); }
    // Declared type of a column in its table ("TEXT", "INTEGER", ...); empty for expressions.
    QString declaredType(int column) const { return m_rows.declaredType(column); }
    int columnIndex(const QString &field) const { return m_rows.columnIndex(field); }
    bool hasField(const QString &field) const { return m_rows.hasColumn(field); }

    // The packed row (see RowBuffer) for readers that stream many cells.
    PackedRow rawRow(int row) const { return m_rows.rawRow(row); }
    // Every row of the statement (the rest read first when still filling). A
    // copy shares the row bytes, so it costs little and stays as it was while
    // the list is sorted, read again or closed: long work (an export, a
    // printout) reads a copy, never the list.
    const ResultSet &rows() const
    {
        completeFill();
        return m_rows;
    }

    // Memory held by the rows (data plus per-row bookkeeping), for measurements.
    qint64 approximateBytes() const;

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Field values; a missing row or field reads as empty text, 0 or no.
    QVariant value(int row, const QString &field) const { return m_rows.value(row, field); }
    QString text(int row, const QString &field) const { return m_rows.text(row, field); }
    qint64 integer(int row, const QString &field) const { return m_rows.integer(row, field); }
    double real(int row, const QString &field) const { return m_rows.real(row, field); }
    bool yes(int row, const QString &field) const { return m_rows.yes(row, field); }
    QVariant field(const QString &name) const { return value(m_current, name); }
    QString fieldText(const QString &name) const { return text(m_current, name); }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stable: rows with equal values keep their relative order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Sorts by several columns, the first deciding first.
    void sortBy(const QList<QPair<int, Qt::SortOrder>> &keys);

signals:
    void currentRowChanged(int row);
    // The statement's last row is in the list (right after open() when it
    // read them all).
    void filled();
    // Reading the rest of the rows failed; the list is empty now.
    void fillFailed(const QString &message);

private:
    // PendingRead: the connection settles the fill before it writes and
    // abandons it before it closes.
    void settle() override;
    void abandon() override;
    void fillSlice();
    // Moves rows read by a slice into the list, telling the views.
    void appendRows(ResultSet::Rows &&rows);
    // The statement's last rows: the read ends, they join the list, filled() follows.
    void finishWith(ResultSet::Rows &&lastRows);
    void failFill(const QString &message);
    // Stops a fill under way without reading more (a new statement, closing).
    void stopFill();
    // Lets every row and its memory go; no row is current.
    void dropRows();

    void followRowChanges(const QList<RowChange> &changes);
    void removeRowsOfKeys(const QList<QVariant> &keys);
    // The statement's row with the key, copied into the list's arena; null
    // when the statement does not hold it.
    PackedRow fetchRow(const QVariant &key);
    void watch(Database &db);

    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_params;
    ResultSet m_rows;
    int m_current = -1;
    QString m_writeTable;
    QString m_keyColumn;
    QStringList m_alsoShows;
    bool m_fillsInSlices = false;
    std::unique_ptr<Statement> m_fillStatement;
    QTimer m_fillTimer;
};

} // namespace qh
