/*
 * Turns engine result codes and system error numbers into messages an office user can read,
 * keeping the engine's own text beside the translated ones. A connection whose first read
 * succeeded is entered through markProven and taken out through forgetProven. engineError consults
 * that shared set to tell a wrong key or foreign file from an archive replaced while it was open,
 * and in the second case runs the stored handler first. It returns the error; throwing it is left
 * to the caller.
 */
#include "SqliteEngine.h"

#include "Database.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <cstring>
#include <mutex>

namespace qh::engine {

namespace {

// Connections whose key was proven by a first read; for them "not a
// database" means another program re-keyed or replaced the file since.
// Guarded: a reader on another thread opens and closes connections too.
struct ProvenConnections {
    std::mutex lock;
    QSet<sqlite3 *> connections;

    void insert(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        connections.insert(db);
    }
    void remove(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        connections.remove(db);
    }
    bool contains(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return connections.contains(db);
    }
};

ProvenConnections &provenConnections()
{
    // Built on first use, which C++ guarantees to happen once even when two threads arrive
    // together.
    static ProvenConnections connections;
    return connections;
}

} // namespace

QString explainedMessage(int code, const QString &engineText)
{
    const char *meaning = nullptr;
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ is 266 (0x10A),
    // which masks to 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        meaning = "数据库正被其他程序使用，请稍后再试。";
        break;
    case SQLITE_CORRUPT:
        meaning = "数据库文件已损坏，请用备份恢复数据。";
        break;
    case SQLITE_NOTADB:
        meaning = "数据库文件已损坏，或者不是本系统的数据库文件，或者数据库密钥不对。";
        break;
    case SQLITE_READONLY:
        meaning = "数据库文件是只读的，修改无法保存。";
        break;
    case SQLITE_FULL:
        meaning = "磁盘空间已满，修改无法保存。";
        break;
    case SQLITE_IOERR:
        meaning = "读写数据库文件时出错。";
        break;
    case SQLITE_CANTOPEN:
        meaning = "无法打开数据库文件。";
        break;
    default:
        return engineText;
    }
    return QString::fromUtf8(meaning) + QStringLiteral("（") + engineText + QStringLiteral("）");
}

void markProven(sqlite3 *db)
{
    provenConnections().insert(db);
}

void forgetProven(sqlite3 *db)
{
    // Needed when a connection closes: a later one may get the same address, and a stale entry
    // would report its wrong key as a replaced archive.
    provenConnections().remove(db);
}

// The system's own text for the rare rest.
QString whyNotWritten(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有在这个文件夹中写入的权限");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("这个文件夹所在的磁盘是只读的");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

std::function<void()> &archiveReplacedHandler()
{
    // Empty until a caller assigns through the reference, so engineError tests it before calling.
    static std::function<void()> handler;
    return handler;
}

DbError engineError(sqlite3 *db, int code)
{
    // Copied before the handler runs, because further calls on the connection can overwrite its
    // message.
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if ((code & 0xff) == SQLITE_NOTADB && db && provenConnections().contains(db)) {
        // The handler speaks to the operator: only the window thread calls it.
        const bool windowThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
        if (archiveReplacedHandler() && windowThread)
            archiveReplacedHandler()();
        return DbError(QString::fromUtf8(kArchiveReplacedMessage) + QStringLiteral("（") + text + QStringLiteral("）"), code);
    }
    return DbError(explainedMessage(code, text), code);
}

} // namespace qh::engine
