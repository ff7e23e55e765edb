/*
 * Runs throw-away PostgreSQL servers by calling the installed server tools, openssl and psql as
 * child processes. The constructor copies a data folder that initdb makes once per process, adds
 * certificates and TCP rules if TLS is asked for, and starts the server; a failed copy,
 * certificate or start leaves its text in m_failure and the server not running. startAgain and
 * stopAtOnce work on the data folder the constructor stored, and a restart reuses its options, so
 * the server comes back on the same socket and port and earlier connection strings stay valid.
 */
#include "PgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <QStandardPaths>

#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qh::test {

namespace {

const QString kBinaries = QStringLiteral("/usr/lib/postgresql/15/bin");

QString program(const char *name)
{
    return QDir(kBinaries).filePath(QLatin1String(name));
}

// The server refuses to run as root; a test run by root hands it to nobody.
struct ServerUser {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    // True only when the test runs as root; otherwise uid and gid stay 0 and nothing reads them.
    bool switches = false;
};

// A test run by an ordinary user keeps that user for the server. For root the ids of nobody are
// looked up, with 65534 if there is no such entry. The name also becomes the database superuser,
// through initdb -U.
ServerUser serverUser()
{
    ServerUser user;
    if (geteuid() != 0) {
        const passwd *me = getpwuid(geteuid());
        user.name = me ? QString::fromLocal8Bit(me->pw_name) : QStringLiteral("postgres");
        return user;
    }
    const passwd *nobody = getpwnam("nobody");
    user.name = QStringLiteral("nobody");
    user.uid = nobody ? nobody->pw_uid : 65534;
    user.gid = nobody ? nobody->pw_gid : 65534;
    user.switches = true;
    return user;
}

// Runs a server program as the server's user; its output on failure.
bool runAs(const ServerUser &user, const QString &binary, const QStringList &arguments, QString *output,
           int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // PostgreSQL's programs take default connection settings from these two variables, so a
    // developer's own settings would otherwise leak into the child.
    environment.remove(QStringLiteral("PGHOST"));
    environment.remove(QStringLiteral("PGPORT"));
    process.setProcessEnvironment(environment);
    if (user.switches) {
        // Runs in the child just before the program is loaded. The group must change first,
        // because after setuid the process no longer has the right to change it. If either call
        // fails the child exits with 127, so the program is not started as root and runAs returns
        // false.
        process.setChildProcessModifier([uid = user.uid, gid = user.gid] {
            if (setgid(gid) != 0 || setuid(uid) != 0)
                _exit(127);
        });
    }
    // The switched user may have no access to the folder the test was started from.
    process.setWorkingDirectory(QDir::tempPath());
    process.start(binary, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A timeout, a crash and a non-zero exit code all count as failure. After a timeout the
    // QProcess destructor kills the child.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The folder becomes the server user's (a failure shows when the server does not start).
void handOver(const QString &path, const ServerUser &user)
{
    const QByteArray name = QFile::encodeName(path);
    if (user.switches && chown(name.constData(), user.uid, user.gid) != 0)
        return;
    chmod(name.constData(), 0755);
}

// One data folder made by initdb per test program; each server starts from a copy.
struct Template {
    QTemporaryDir folder;
    QString dataDir;
    // Empty after a successful initdb; otherwise the text each later server of this process
    // reports as its own failure.
    QString failure;
};

// The first caller runs initdb, and callers on other threads wait for it to finish. A failure is
// kept and not tried again. The folder is static, so it lasts until the program exits and can be
// copied for each new server.
Template &dataTemplate(const ServerUser &user)
{
    static Template made;
    static std::once_flag once;
    std::call_once(once, [&] {
        // Must come before initdb, which runs as the server's user and creates the data folder
        // inside this one.
        handOver(made.folder.path(), user);
        made.dataDir = QDir(made.folder.path()).filePath(QStringLiteral("data"));
        QString output;
        if (!runAs(user, program("initdb"),
                   {QStringLiteral("-D"), made.dataDir, QStringLiteral("-U"), user.name, QStringLiteral("--auth=trust"),
                    QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                   &output)) {
            made.failure = QStringLiteral("initdb: ") + output;
            return;
        }
        // The tests' own superuser comes in unasked; every other role (the
        // operators) proves its password, as on an office's server.
        QFile rules(QDir(made.dataDir).filePath(QStringLiteral("pg_hba.conf")));
        // Replaces the rules initdb wrote. PostgreSQL uses the first line that matches, so the two
        // trust lines must stand before the catch-all, which would otherwise ask those roles for a
        // password too. All three lines are for the Unix socket; TCP has no rule until the
        // constructor appends some.
        if (rules.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The login window's listing role comes in by the server's own rule, as an office allows it.
            rules.write(QStringLiteral("local all %1 trust\nlocal all qinghe_login trust\nlocal all all scram-sha-256\n")
                            .arg(user.name)
                            .toUtf8());
            rules.close();
        }
    });
    return made;
}

} // namespace

bool PgServer::available()
{
    return QFileInfo(program("initdb")).isExecutable() && QFileInfo(program("pg_ctl")).isExecutable() &&
           QFileInfo(QStringLiteral("/usr/bin/psql")).isExecutable();
}

namespace {

// A port of 127.0.0.1 nothing listens on now.
int freeLoopbackPort()
{
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
    // result is 0 if either call fails, and the constructor takes that as a failure.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it,
// and a second authority that signed nothing; the key readable by the server alone.
bool makeCertificates(const ServerUser &user, const QString &folder, QString *output)
{
    const auto in = [&folder](const char *name) { return QDir(folder).filePath(QLatin1String(name)); };
    QFile extension(in("server.ext"));
    // Clients connect to the bare address, so with sslmode=verify-full the certificate has to name
    // that IP address for the check to pass.
    if (!extension.open(QIODevice::WriteOnly) || extension.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return false;
    extension.close();
    // The test process writes this file, but openssl reads it as the server's user, who may be
    // someone else.
    extension.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    const QString openssl = QStringLiteral("/usr/bin/openssl");
    // The order matters: the last step signs server.csr with ca.pem and ca.key, which the first
    // and third steps make. The second authority is used by no other step.
    const QList<QStringList> steps = {
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), in("ca.key"), QStringLiteral("-out"), in("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
         QStringLiteral("-subj"), QStringLiteral("/CN=test office CA")},
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), in("other-ca.key"), QStringLiteral("-out"), in("other-ca.pem"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=another CA")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         in("server.key"), QStringLiteral("-out"), in("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), in("server.csr"), QStringLiteral("-CA"), in("ca.pem"),
         QStringLiteral("-CAkey"), in("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), in("server.crt"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), in("server.ext")},
    };
    for (const QStringList &step : steps) {
        if (!runAs(user, openssl, step, output))
            return false;
    }
    // PostgreSQL refuses to start with a private key of its own user that others can read. The
    // command runs as that user because the key belongs to it.
    return runAs(user, QStringLiteral("/bin/chmod"), {QStringLiteral("600"), in("server.key")}, output);
}

} // namespace

PgServer::PgServer(Reach reach)
{
    if (!available()) {
        m_failure = QStringLiteral("PostgreSQL 15 is not installed");
        return;
    }
    const ServerUser user = serverUser();
    m_user = user.name;
    const Template &made = dataTemplate(user);
    if (!made.failure.isEmpty()) {
        m_failure = made.failure;
        return;
    }
    // The copy, the certificates and the server log are all written here by the server's user, so
    // the folder has to change hands first.
    handOver(m_folder.path(), user);
    m_dataDir = QDir(m_folder.path()).filePath(QStringLiteral("data"));
    m_socketDir = m_folder.path();
    QString output;
    // Copying as the server's user makes that user the owner, and -a keeps the folder's narrow
    // mode; PostgreSQL refuses a data folder that fails either condition.
    if (!runAs(user, QStringLiteral("/bin/cp"), {QStringLiteral("-a"), made.dataDir, m_dataDir}, &output)) {
        m_failure = QStringLiteral("copy of the data folder: ") + output;
        return;
    }
    m_port = 5432; // a socket of its own folder: no other server shares the name
    // Empty listen_addresses opens no TCP port, and -k puts the socket in the test's own folder.
    // fsync can be off because pages already written stay with the operating system when only the
    // server processes die, as they do in stopAtOnce.
    m_options = QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off -c full_page_writes=off")
                    .arg(m_socketDir)
                    .arg(m_port);
    if (reach == Reach::TlsOnLoopback) {
        m_tcpPort = freeLoopbackPort();
        if (m_tcpPort == 0 || !makeCertificates(user, m_folder.path(), &output)) {
            m_failure = QStringLiteral("certificates: ") + output;
            return;
        }
        // The Unix socket and 127.0.0.1 share one port number: a server has one.
        m_port = m_tcpPort;
        m_options = QStringLiteral("-c listen_addresses=127.0.0.1 -k %1 -p %2 -c fsync=off -c full_page_writes=off "
                                   "-c ssl=on -c ssl_cert_file=%3 -c ssl_key_file=%4")
                        .arg(m_socketDir)
                        .arg(m_port)
                        .arg(QDir(m_folder.path()).filePath(QStringLiteral("server.crt")),
                             QDir(m_folder.path()).filePath(QStringLiteral("server.key")));
        // Over TCP only TLS, and the test's superuser only.
        QFile rules(QDir(m_dataDir).filePath(QStringLiteral("pg_hba.conf")));
        // Appending keeps the template's socket rules. A plain TCP connection skips the hostssl
        // line and is rejected by the second; another role over TLS matches neither line, and
        // PostgreSQL refuses a connection without a matching rule.
        if (!rules.open(QIODevice::Append) ||
            rules.write(QStringLiteral("hostssl all %1 127.0.0.1/32 trust\nhostnossl all all 127.0.0.1/32 reject\n")
                            .arg(m_user)
                            .toUtf8()) < 0) {
            m_failure = QStringLiteral("pg_hba.conf: ") + rules.errorString();
            return;
        }
    }
    m_running = startAgain();
}

// With -w pg_ctl waits until the server accepts connections, including any recovery after an
// immediate stop, so clients may connect as soon as this returns true. It needs the data folder
// and options set by the constructor.
bool PgServer::startAgain()
{
    QString output;
    if (!runAs(serverUser(), program("pg_ctl"),
               {QStringLiteral("-D"), m_dataDir, QStringLiteral("-o"), m_options, QStringLiteral("-l"),
                QDir(m_folder.path()).filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
               &output)) {
        m_failure = QStringLiteral("pg_ctl start: ") + output;
        return false;
    }
    m_running = true;
    return true;
}

// Immediate mode ends the server processes without a checkpoint, so the next start has to replay
// the log. A server that is not running is left alone, which lets the destructor follow a test
// that has already stopped it.
void PgServer::stopAtOnce()
{
    if (!m_running)
        return;
    QString output;
    runAs(serverUser(), program("pg_ctl"),
          {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
           QStringLiteral("stop")},
          &output);
    m_running = false;
}

// This body runs before the members are destroyed, so the server is down before m_folder deletes
// the files under it.
PgServer::~PgServer()
{
    stopAtOnce();
}

// A host that begins with a slash is taken by libpq as the folder of a Unix socket, and the port
// is then part of the socket file's name.
QString PgServer::connectionString(const QString &database) const
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(m_socketDir).arg(m_port).arg(m_user, database);
}

// Meant for a server made with TlsOnLoopback; otherwise m_tcpPort is still 0. With an empty
// authority, sslrootcert is left out and libpq falls back to its default root certificate file.
QString PgServer::tcpConnectionString(const QString &sslmode, const QString &authority) const
{
    QString text = QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=postgres sslmode=%3").arg(m_tcpPort).arg(m_user, sslmode);
    if (!authority.isEmpty())
        text += QStringLiteral(" sslrootcert=") + authority;
    return text;
}

QString PgServer::authorityFile() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("ca.pem"));
}

// This authority did not sign the server's certificate, so a client that verifies against it
// should be refused.
QString PgServer::otherAuthorityFile() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("other-ca.pem"));
}

// Feeds the script through standard input. ON_ERROR_STOP makes psql stop at the first failing
// statement with a non-zero exit code; without it a script with errors could still count as good.
// -X keeps a user's psqlrc out of the run.
QString PgServer::psql(const QString &database, const QString &script, bool *ok) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("-d"), connectionString(database), QStringLiteral("-f"), QStringLiteral("-")});
    process.write(script.toUtf8());
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(120000);
    const bool good = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = good;
    // Output and error messages arrive merged, so after a failure this text holds psql's
    // explanation.
    return QString::fromUtf8(process.readAll());
}

} // namespace qh::test
