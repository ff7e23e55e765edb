#pragma once

#include "support/PgServer.h"
#include "support/TempArchive.h"

#include "data/ArchiveTransfer.h"
#include "data/Database.h"

#include <gtest/gtest.h>

namespace qh::test {

// A throw-away server holding a copy of a delivered archive with two
// employees (0001 张三, 0002 李四, whose seniority is an empty text, as a file
// keeps what it is given), and this program's connection to it.
class ServerArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PgServer::available())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        file.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        file.addPerson(QStringLiteral("0002"), QStringLiteral("李四"));
        file.db().exec(QStringLiteral("update baseinfo set gl='' where BID='0002'"));
        db = Database::openServer(server.connectionString());
        createServerSchema(file.db(), *db);
        copyArchiveRows(file.db(), *db);
    }

    // Another program's connection to the same archive.
    std::unique_ptr<Database> another() { return Database::openServer(server.connectionString()); }

    PgServer server;
    TempArchive file;
    std::unique_ptr<Database> db;
};

} // namespace qh::test
