#pragma once

#include "RowWrites.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace qh {

class Database;
class ResultSet;
class Statement;

// The archive's change history: one entry per changed field (or per added or
// removed row), written in the transaction of the change itself, so both
// commit or roll back together. Each entry's hash covers its content and the
// hash of the entry before it; an entry rewritten, removed or slipped in
// afterwards breaks the chain, and verifyChangeChain names where.
namespace changelog {

struct Entry {
    qint64 id = 0;
    QString at; // yyyy-MM-dd HH:mm:ss, local time
    QString operatorName;
    QString command;
    QString table;
    QString rowKey;
    QString bid;  // the employee's number at the time
    QString name; // the employee's name at the time
    QString field;
    QString oldValue;
    QString newValue;
    QString hash;
};

// Who works in this run: the login sets it, every entry carries it.
void setOperator(const QString &name);

// The command an entry is written under, for as long as the scope lives
// (scopes nest; the innermost names the entries). Without one an entry is
// named by what happened to its row (新增, 修改, 删除).
class CommandScope {
public:
    explicit CommandScope(const QString &command);
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

private:
    QString m_previous;
};
QString currentCommand();

// Captions of tables and columns as the windows show them, given by the
// layers that know them (empty column: the table's caption). Entries keep the
// caption at the time of the change; without a source the schema's names.
using CaptionSource = std::function<QString(const QString &table, const QString &column)>;
void setCaptionSource(CaptionSource source);
QString tableCaption(const QString &table);
QString columnCaption(const QString &table, const QString &column);

bool hasTable(Database &db);

// Appends entries in the caller's transaction; keeps its statements and the
// chain's head between entries (an import appends thousands).
class Writer {
public:
    // `nameOfNumber`: an employee's number whose current name is read with the
    // chain's head (employeeName()).
    explicit Writer(Database &db, const QString &nameOfNumber = {});
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Fills in the time, operator and command when empty; returns the entry's id.
    qint64 append(Entry entry);
    const QString &employeeName() const { return m_employeeName; }

private:
    std::unique_ptr<Statement> m_insert;
    std::unique_ptr<Statement> m_head;
    qint64 m_lastId = 0;
    QString m_lastHash;
    QString m_employeeName;
};

// One entry, for a change that is not a row written through RowWrites
// (restore, initialisation, a key change, a recompute).
void appendEntry(Database &db, const Entry &entry);

// Who changed a row last, as the history records it: "操作员“张三”（时间）",
// "" when the history holds nothing of the row.
QString lastChangeOf(Database &db, const QString &table, const QVariant &key);

// Columns whose values never reach the history (an operator's password hash).
bool isSecretColumn(const QString &column);

// The entries for rows that RowWrites adds, changes and removes. `before`
// holds the row's values before a change or removal (every column for a
// removal, the changed ones and the employee's number and name for a change).
void recordInsert(Database &db, const QString &table, const QVariant &key, const Record &values);
void recordUpdate(Database &db, const QString &table, const QVariant &key, const Record &before,
                  const Record &changes);
void recordDelete(Database &db, const QString &table, const QVariant &key, const Record &before);
// The entry recordDelete writes, for callers that append it through a
// Writer of their own (or add to it first).
Entry deletionEntry(Database &db, const QString &table, const QVariant &key, const Record &before);
// The entry recordInsert writes, the same way; `name` is the employee's when
// the caller knows it (it is looked up otherwise).
Entry insertionEntry(Database &db, const QString &table, const QVariant &key, const Record &values,
                     const QString &name = {});

// Reads whole rows of a table by key for their deletion entries, its
// statement prepared once: every column, pictures and other bytes by their
// size only (their content is never described, so never read).
class RowReader {
public:
    RowReader(Database &db, const QString &table, const QString &keyColumn);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;
    // Empty when there is no such row.
    Record read(const QVariant &key);

private:
    std::unique_ptr<Statement> m_select;
    QStringList m_columns;     // the row's column names, in the statement's order
    QList<bool> m_sizedColumn; // read as length(column): bytes are kept by their size
};
// One row of a result as a record (empty when there is no such row).
Record rowRecord(const ResultSet &rows, int row = 0);
// The named columns of the row (and its employee's number and name when it has them).
Record rowValues(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                 const Record &columns);

struct ChainCheck {
    qint64 entries = 0;
    qint64 firstBrokenId = 0; // 0: the chain is whole
    QString reason;           // why that entry does not fit
    bool intact() const { return firstBrokenId == 0; }
};
ChainCheck verifyChangeChain(Database &db);

// The same check a step at a time, for a window that must stay responsive
// over a long history: step() reads up to `maxEntries` more and says whether
// any are left; result() holds the outcome once it says no.
class ChainVerifier {
public:
    bool step(Database &db, int maxEntries);
    const ChainCheck &result() const { return m_check; }

private:
    ChainCheck m_check;
    QByteArray m_previousHash;
    qint64 m_expectedId = 1;
    bool m_done = false;
};
// The message for a broken chain, shared by the window and the command line.
QString brokenChainMessage(const ChainCheck &check);

} // namespace changelog

} // namespace qh
