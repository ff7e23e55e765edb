/*
 * Builds the run's single archive connection, from a local file or a server, and hands it to
 * windows with three shared lists. The static openers check an archive before they wrap it in a
 * DM_Data, so a refused one never becomes the current instance. Switching to another role or key
 * opens the new connection first, then closes the lists, then replaces the old connection. After a
 * disconnect, UniCon1() throws, and so do the two switching methods that go through it.
 */
#include "DM_Data.h"

#include "SchemaUpgrade.h"
#include "SqlDialect.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace qh {

namespace {
DM_Data *g_instance = nullptr;
}

// The lock is built from m_connection, not from the moved-out parameter, which works only while
// m_connection is declared before m_inUse.
DM_Data::DM_Data(std::unique_ptr<Database> connection)
    : m_connection(std::move(connection)),
      // The lock file beside an archive file; a server keeps its own locks.
      m_inUse(m_connection && !m_connection->isServer() ? std::make_unique<ArchiveInUse>(m_connection->path()) : nullptr)
{
    g_instance = this;
}

DM_Data::~DM_Data()
{
    disconnect();
    // A newer instance may already have registered itself; destroying the older one must not clear
    // its pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

std::unique_ptr<DM_Data> DM_Data::openFile(const QString &path, const QString &key)
{
    std::unique_ptr<Database> db = Database::open(path, key);
    // Said before any window reads it.
    const QString missing = missingArchiveTable(*db);
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("数据库文件“%1”不是本系统的数据库（缺少数据表 %2），"
                                     "请重新安装软件或用备份恢复数据。")
                          .arg(QDir::toNativeSeparators(path), missing));
    // Runs only after the table check, so a foreign file is rejected before any upgrade touches
    // it.
    upgradeSchema(*db);
    return std::make_unique<DM_Data>(std::move(db));
}

namespace {

// A server archive is upgraded by its administrator, never by a clerk's program.
void requireServerVersion(Database &db)
{
    const int version = schemaVersion(db);
    // Only an equal version passes: with kSchemaVersion at 5, an archive at 4 asks for the upgrade
    // and one at 6 for a newer program.
    if (version < kSchemaVersion)
        throw DbError(QStringLiteral("数据库服务器上的档案是第 %1 版，本程序使用第 %2 版，请管理员用“qinghe-cli server upgrade”升级档案。")
                          .arg(version)
                          .arg(kSchemaVersion));
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("数据库服务器上的档案是第 %1 版，比本程序的第 %2 版新，请换用新版本的程序。")
                          .arg(version)
                          .arg(kSchemaVersion));
}

} // namespace

std::unique_ptr<DM_Data> DM_Data::openServer(const QString &uri, const QString &user, const QString &password)
{
    std::unique_ptr<Database> db = Database::openServer(uri, user, password);
    const QString missing = missingArchiveTable(*db);
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("数据库服务器上的“%1”不是本系统的档案（缺少数据表 %2），"
                                     "请管理员用“qinghe-cli server init”建立档案。")
                          .arg(db->path(), missing));
    requireServerVersion(*db);
    return std::make_unique<DM_Data>(std::move(db));
}

std::unique_ptr<DM_Data> DM_Data::openServerForLogin(const QString &uri)
{
    std::unique_ptr<Database> db = Database::openServer(uri, QLatin1String(sql::kServerListerRole));
    requireServerVersion(*db);
    return std::make_unique<DM_Data>(std::move(db));
}

void DM_Data::workAs(const QString &operatorName, const QString &password)
{
    // If this throws, the old connection and the open lists stay as they were.
    std::unique_ptr<Database> own = UniCon1().openServerAs(sql::serverRole(operatorName), password);
    m_query1.close();
    m_query7.close();
    m_query8.close();
    m_connection = std::move(own);
}

QString DM_Data::missingArchiveTable(Database &db)
{
    // The order decides which name is reported: an archive lacking both baseset and zdsz yields
    // "baseset".
    for (const char *table : {"baseinfo", "operator", "baseset", "zdsz", "fieldshow", "department_set"}) {
        if (!db.hasTable(QString::fromLatin1(table)))
            return QString::fromLatin1(table);
    }
    return {};
}

QString DM_Data::unwritableReason() const
{
    // Without a connection the answer is also empty, so empty alone does not prove that writing
    // works.
    if (!m_connection || m_connection->isServer())
        return {}; // what a server refuses, it says at the write
    const QString file = QFileInfo(m_connection->path()).absoluteFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    // Creating a file in a folder takes both write and search permission on it.
    if (m_connection->isReadOnly() || faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("数据库文件“%1”是只读的，修改将无法保存。请让管理员给这个文件（和它所在的文件夹）写入权限。")
            .arg(QDir::toNativeSeparators(file));
    return {};
}

Database &DM_Data::UniCon1()
{
    if (!m_connection)
        throw DbError(QStringLiteral("数据库连接已经关闭"));
    return *m_connection;
}

DM_Data *DM_Data::instance()
{
    return g_instance;
}

void DM_Data::reconnect(const QString &key)
{
    const QString path = UniCon1().path();
    // Opened while the old connection still stands, so a wrong key loses nothing; m_inUse stays,
    // since the path is unchanged.
    std::unique_ptr<Database> fresh = Database::open(path, key);
    m_query1.close();
    m_query7.close();
    m_query8.close();
    m_connection = std::move(fresh);
}

void DM_Data::disconnect()
{
    // Lists go first, then the connection, and the lock last, so it covers the connection's whole
    // life. The destructor repeats this after an explicit call.
    m_query1.close();
    m_query7.close();
    m_query8.close();
    m_connection.reset();
    m_inUse.reset();
}

} // namespace qh
