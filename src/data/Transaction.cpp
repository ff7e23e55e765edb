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
    if (m_owns)
        m_db.writeTransactionEnded();
    m_db.transactionRolledBack(m_owns ? 0 : m_changesMark);
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (!m_owns) {
        // The step's failures, if any, are told by the outer transaction's next statement or its commit.
        m_db.execQueued(QStringLiteral("RELEASE ") + m_savepoint);
        m_done = true;
        return;
    }
    try {
        m_db.transactionCommitting();
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        if (!m_db.serverConnectionLost())
            throw;
        // The answer was lost with the connection: the server, reached again,
        // says whether the commit was made. A save nobody can confirm is never told as saved.
        m_done = true;
        const Database::CommitFate fate = m_db.commitFateAfterLostConnection();
        if (fate == Database::CommitFate::Committed) {
            m_db.transactionCommitted();
            return;
        }
        m_db.transactionRolledBack(0);
        if (fate == Database::CommitFate::NotCommitted)
            throw DbError(QStringLiteral("与数据库服务器的连接中断了，这次的修改没有保存。已重新连接服务器，请再保存一次。"));
        throw DbError(QStringLiteral("与数据库服务器的连接中断了，无法确认这次的修改是否已经保存。"
                                     "请在服务器恢复后重新打开窗口查看，再决定是否重新保存。"));
    }
    m_db.writeTransactionEnded();
    m_db.transactionCommitted();
    m_done = true;
}

} // namespace qh
