#pragma once

namespace qh {

class Database;

// Begins a transaction unless one is already open. commit() commits it; leaving
// the scope without commit() rolls it back. A guard that found a transaction
// open leaves both to the guard that began it.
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
    bool m_done = false;
};

} // namespace qh
