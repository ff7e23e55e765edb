#pragma once

#include "ArchiveLock.h"
#include "Database.h"
#include "ListModel.h"

#include <memory>

namespace qh {

// The data module: the one connection of a run and the shared list models that
// the windows hand to one another. UniQuery1 is the personnel list of the main
// grid, UniQuery7 serves the picker, reinstatement and statistics, UniQuery8 the
// list of whichever secondary window is open. One-off look-ups run directly on
// UniCon1.
class DM_Data {
public:
    explicit DM_Data(std::unique_ptr<Database> connection);
    ~DM_Data();

    // Opens persondata.mdb with the key setting; throws DbError on failure, also
    // for a file that opens but lacks the archive's tables (an empty file, say).
    static std::unique_ptr<DM_Data> openFile(const QString &path, const QString &key);
    // Connects to the archive on a PostgreSQL server as the operator's login
    // role (the server checks the password). DbError when the server's archive
    // lacks the archive's tables or is of another version than this program's
    // (an administrator brings it to this version).
    static std::unique_ptr<DM_Data> openServer(const QString &uri, const QString &user, const QString &password);
    // Connects to the server archive as the role the login window lists the
    // operators through (the server lets it in by its own rule: no password
    // is kept by the program); the login then works as the operator's role.
    static std::unique_ptr<DM_Data> openServerForLogin(const QString &uri);
    // After a login on a server: the connection becomes the operator's own
    // role (the shared lists close).
    void workAs(const QString &operatorName, const QString &password);
    // The first table of this system's archive that the database lacks, or an
    // empty text: a zero-byte or foreign file opens as an empty database.
    static QString missingArchiveTable(Database &db);

    // Why changes to the open archive could not be saved (the file is
    // read-only, or its folder where the engine keeps its journal); empty
    // when they can. Judged for the effective user, as the engine would be.
    QString unwritableReason() const;

    // The data module of this run (set while one exists).
    static DM_Data *instance();

    // Throws DbError after disconnect().
    Database &UniCon1();
    ListModel &UniQuery1() { return m_query1; }
    ListModel &UniQuery7() { return m_query7; }
    ListModel &UniQuery8() { return m_query8; }

    // Opens the same archive again under `key` (another program changed it),
    // closing the shared lists; throws DbError when it does not open.
    void reconnect(const QString &key);

    // Disconnects; only the restore and the lock window do this before the end.
    void disconnect();
    bool isConnected() const { return m_connection != nullptr; }

private:
    std::unique_ptr<Database> m_connection;
    std::unique_ptr<ArchiveInUse> m_inUse; // while connected
    ListModel m_query1;
    ListModel m_query7;
    ListModel m_query8;
};

} // namespace qh
