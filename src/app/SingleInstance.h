#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace qh {

// One running copy per desktop session and lock name. The first copy holds a
// lock file and listens on a local socket; a later copy finds the lock taken,
// asks the first over the socket to bring its window forward, and ends without
// touching the database.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &lockName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process may go on; false after the running copy was asked to come forward.
    bool acquire();

    // The lock's name for an executable: its file name without folder, cut at
    // the first dot, every character after the first lower-cased.
    static QString lockNameFor(const QString &executablePath);

signals:
    void raiseRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace qh
