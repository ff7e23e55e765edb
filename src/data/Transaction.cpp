#include "Transaction.h"

#include "Database.h"
#include "SqlDialect.h"

namespace qh {

namespace {
int g_savepointSerial = 0;
}

Transaction::Transaction(Database &db) : m_db(db), m_owns(!db.inTransaction())
{
    if (m_owns) {
        // The write lock is taken at once, so a busy archive is waited for here
        // (the busy timeout applies); a deferred begin that reads first would
        // fail at its first write without waiting when another program commits.
        m_db.beginWrite();
    } else {
        m_savepoint = QStringLiteral("qh_step_%1").arg(++g_savepointSerial);
        m_changesMark = m_db.pendingRowChanges();
        m_db.execQueued(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // A write queued before (Database::execQueued) may tell its failure to
    // the first rollback statement, which then did not run: it runs once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (m_owns) {
                if (m_db.inTransaction())
                    m_db.exec(QStringLiteral("ROLLBACK"));
            } else if (m_db.inTransaction()) {
                m_db.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
                m_db.exec(QStringLiteral("RELEASE ") + m_savepoint);
            }
            break;
        } catch (const DbError &) {
            // The engine may already have rolled back on its own; nothing is left to undo.
        }
    }
    m_db.transactionRolledBack(m_owns ? 0 : m_changesMark);
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_owns) {
        m_db.transactionCommitting();
        m_db.exec(QStringLiteral("COMMIT"));
        m_db.transactionCommitted();
    } else {
        // The step's failures, if any, are told by the outer transaction's next statement or its commit.
        m_db.execQueued(QStringLiteral("RELEASE ") + m_savepoint);
    }
    m_done = true;
}

} // namespace qh
