/*
 * Lets one copy of the program run per user and display, and has a later copy ask the first to
 * come forward. A lock file decides who is first; a local socket under the same key carries the
 * request, which arrives as raiseRequested(). The object must live as long as the program should
 * hold its place.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace qh {

namespace {

// The lock is per user and per display, so two desktops do not share it.
QString instanceKey(const QString &lockName)
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY") + '|' + qgetenv("DISPLAY");
    const QByteArray user = qgetenv("USER");
    const QByteArray digest = QCryptographicHash::hash(lockName.toUtf8() + '|' + display + '|' + user,
                                                       QCryptographicHash::Sha1);
    // Half of the 40 hex digits gives a short key of fixed length, usable both as a file name and
    // as a socket name.
    return QStringLiteral("qinghe-") + QString::fromLatin1(digest.toHex().left(20));
}

QString lockDirectory()
{
    // Without a session runtime folder, fall back to the temporary folder quietly.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDir::tempPath();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString &lockName, QObject *parent)
    : QObject(parent), m_key(instanceKey(lockName))
{
}

SingleInstance::~SingleInstance()
{
    // Runs before the members are destroyed, so the server stops listening before the lock is
    // released.
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockNameFor(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir(lockDirectory()).filePath(m_key + QStringLiteral(".lock")));
    // Zero means that a lock never counts as stale through age, however long its holder runs.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(1000)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        m_lock.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Must come after the lock is won; otherwise a second copy would remove the socket of the
    // running one.
    QLocalServer::removeServer(m_key); // left behind by a copy that crashed
    m_server->listen(m_key);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("raise"))
                    emit raiseRequested();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace qh
