/*
 * Checks who may use an archive file at the same time. An open archive is held shared;
 * SoleArchiveUse turns that into an exclusive hold for its scope, and is refused while another
 * program has the file. OtherProgram plays that program: it tries for a read or write lock, and
 * held() tells whether it got one.
 */
#include "support/OtherProgram.h"
#include "support/TempArchive.h"

#include "data/ArchiveLock.h"
#include "data/DbError.h"
#include "maintenance/Maintenance.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qh;
using qh::test::TempArchive;

using qh::test::OtherProgram;

// Each OtherProgram made inside an expectation lives only for that statement, so one probe does
// not disturb the next.
TEST(ArchiveLock, AnOpenArchiveIsSharedAndAnySoleUseWaitsForTheOthersToClose)
{
    TempArchive archive; // this program has it open
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    EXPECT_TRUE(OtherProgram(file, F_RDLCK).held()) << "other programs may open it beside this one";
    EXPECT_FALSE(OtherProgram(file, F_WRLCK).held()) << "nobody may use it alone while this one has it open";

    {
        const SoleArchiveUse sole(file); // this program is the only one: allowed
        EXPECT_FALSE(OtherProgram(file, F_RDLCK).held()) << "nobody opens it during a key change or restore";
        // Asking again inside a sole use must succeed, since the holder is this same program.
        const SoleArchiveUse nested(file);
    }
    EXPECT_TRUE(OtherProgram(file, F_RDLCK).held()) << "back to shared afterwards";

    {
        const OtherProgram other(file, F_RDLCK);
        ASSERT_TRUE(other.held());
        try {
            const SoleArchiveUse sole(file);
            ADD_FAILURE() << "a sole use beside another program";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(kArchiveOpenElsewhere));
        }
    }
    // The other program is gone by now, so only this program's own shared hold can refuse the
    // write lock.
    EXPECT_FALSE(OtherProgram(file, F_WRLCK).held()) << "the refused attempt kept this program's shared hold";
    archive.dm().disconnect();
    EXPECT_TRUE(OtherProgram(file, F_WRLCK).held()) << "a closed archive is held by nobody";
}

TEST(ArchiveLock, RestoreKeyChangeAndInitialisationChangeNothingWhileAnotherProgramHasTheArchive)
{
    TempArchive archive;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("甲"));
    const QString copy = archive.file(QStringLiteral("P20261214.mdb"));
    archive.db().backupTo(copy);
    // The second person is added after the backup, so a restore that went ahead would bring the
    // count back to 1.
    archive.addPerson(QStringLiteral("0002"), QStringLiteral("乙"));
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    const QString settings = archive.file(QStringLiteral("qinghe.ini"));
    const OtherProgram other(file, F_RDLCK);
    ASSERT_TRUE(other.held());

    const std::pair<const char *, std::function<void()>> operations[] = {
        {"restore", [&] { restoreArchive(archive.db(), copy, TempArchive::key()); }},
        {"key change", [&] { changeArchiveKey(archive.db(), settings, QStringLiteral("另一个密钥12345")); }},
        {"initialisation", [&] { initialiseArchive(archive.db()); }},
    };
    for (const auto &[what, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << what << " ran beside another program";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(kArchiveOpenElsewhere)) << what;
        }
    }
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2);
    EXPECT_FALSE(QFile::exists(settings)) << "no new key was set aside";
    // Opening the file afresh with the old key shows that the key on disk is unchanged; the
    // connection already open could not show that.
    EXPECT_EQ(Database::open(file, TempArchive::key())->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2);
}
