#pragma once

#include <QString>
#include <QtGlobal>

namespace qh {

class Database;

// Begins a transaction, or a savepoint when one is already open. commit()
// commits it (releases the savepoint); leaving the scope without commit()
// rolls it back, so a failed inner step never lets its half-done work be
// committed by the outer guard. The row changes written inside are announced
// when the outermost guard commits and forgotten when their guard rolls back.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool ownsTransaction() const { return m_owns; }

private:
    Database &m_db;
    bool m_owns;
    QString m_savepoint; // set for a nested guard
    qsizetype m_changesMark = 0; // row changes pending when the savepoint began
    bool m_done = false;
};

} // namespace qh
