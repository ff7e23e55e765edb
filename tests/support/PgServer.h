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

    // Where the server can be reached: its Unix socket only, or also TLS on
    // 127.0.0.1 (a certificate of a certificate authority made for the test;
    // plain TCP refused), as an office's server is reached from other machines.
    enum class Reach { UnixSocket, TlsOnLoopback };
    explicit PgServer(Reach reach = Reach::UnixSocket);
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    bool isRunning() const { return m_running; }
    // Why the server did not start (empty when it runs).
    const QString &failure() const { return m_failure; }
    // The libpq connection string of a database on this server, as its superuser.
    QString connectionString(const QString &database = QStringLiteral("postgres")) const;
    // With TLS: the connection string over 127.0.0.1 with `sslmode`, trusting
    // `authority` (a CA certificate file; empty: none), and the test's CA and another one.
    QString tcpConnectionString(const QString &sslmode, const QString &authority = {}) const;
    QString authorityFile() const;
    QString otherAuthorityFile() const;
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
    int m_tcpPort = 0;
    QString m_options;
    bool m_running = false;
    QString m_failure;
};

} // namespace qh::test
