#include "Transaction.h"

#include "Database.h"

namespace qh {

Transaction::Transaction(Database &db) : m_db(db), m_owns(!db.inTransaction())
{
    if (m_owns)
        m_db.exec(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (m_owns && !m_done && m_db.inTransaction()) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
            // The engine may already have rolled back on its own; nothing is left to undo.
        }
    }
}

void Transaction::commit()
{
    if (m_owns && !m_done)
        m_db.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace qh
