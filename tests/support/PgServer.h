#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qh::test {

// A PostgreSQL server of the test's own, thrown away with it: a data folder
// (a copy of one made once per test program by initdb) in a temporary
// folder, listening only on a Unix socket there, run by a user who is not
// root. Nothing else is started or reached.
class PgServer {
public:
    // Whether the server programs are installed.
    static bool available();

    PgServer();
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    bool isRunning() const { return m_running; }
    // Why the server did not start (empty when it runs).
    const QString &failure() const { return m_failure; }
    // The libpq connection string of a database on this server, as its superuser.
    QString connectionString(const QString &database = QStringLiteral("postgres")) const;
    // Stops the server at once, as a crash or a power cut would (its clients
    // lose their connections, nothing uncommitted survives), and starts it again.
    void stopAtOnce();
    bool startAgain();
    // Runs psql with the script on a database; returns its output, empty text and `ok` false on failure.
    QString psql(const QString &database, const QString &script, bool *ok = nullptr) const;

private:
    QTemporaryDir m_folder;
    QString m_socketDir;
    QString m_dataDir;
    QString m_user;
    int m_port = 0;
    QString m_options;
    bool m_running = false;
    QString m_failure;
};

} // namespace qh::test
