#pragma once

#include <QString>
#include <QStringList>

namespace qh {

class Database;

// An office's archive on a PostgreSQL server: set up by its administrator
// with the database owner's rights, then used by every clerk's program. Each
// operator is a login role of the server, which checks the password; the
// program's own permissions stay in table operator.

// A whole-archive command (restore, initialisation, upgrade, emptying the
// archive) holds the server archive alone while it runs: DbError naming who
// else is connected; meanwhile nobody else connects.
class AloneOnServer {
public:
    explicit AloneOnServer(Database &server);
    ~AloneOnServer();
    AloneOnServer(const AloneOnServer &) = delete;
    AloneOnServer &operator=(const AloneOnServer &) = delete;

private:
    Database &m_server;
};

// The server's name of an operator's login role.
QString serverRoleOf(const QString &operatorName);

// Creates the delivered archive on `server` (an empty database), built from
// the schema and initial rows the program carries: its tables, the initial
// rows, and a login role for the administrator 管理员 with the initial
// password. DbError when the database already holds an archive.
void initialiseServerArchive(Database &server);

// Moves the content of the archive file `file` into `server` (an empty
// database) in one transaction, with every operator and permission. The
// operators' roles have no password yet (a password hash of the file cannot
// become the server's), so none can log in until the administrator gives
// them one; the administrator's role gets the initial password. Returns the
// operators whose roles were made. DbError when the server is not empty.
QStringList uploadArchive(Database &file, Database &server);

// Brings the server archive to the version this program uses (the steps of
// SchemaUpgrade), with the database owner's rights, and grants every
// operator's role the tables a step added; a clerk's program never upgrades
// a server archive (an archive of this version has its roles' grants made as
// this program makes them). Returns the version it had. DbError for an archive
// of a later version than the program's.
int upgradeServerArchive(Database &server);

// Writes `target`, an encrypted archive file under `key` that the program
// opens without a server and that restores into either kind of archive,
// from one consistent moment of the server archive. Written beside the
// target and renamed over it only when complete.
void backUpServerArchive(Database &server, const QString &target, const QString &key);

// Replaces the whole content of the server archive with that of `checkedCopy`
// (a checked backup file of the same version) in one transaction of the
// server, and records the restore in the history. Operators the backup
// brings get a role without a password.
void restoreServerArchive(Database &server, Database &checkedCopy, const QString &backupName);

} // namespace qh
