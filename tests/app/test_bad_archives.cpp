/*
 * Places an unusable persondata.mdb in a temporary folder, starts the program on it and checks
 * what the operator is told. Startup either refuses with a null data module, one message and a
 * requested end, or succeeds and leaves the fault to surface when the main window runs its login.
 * The TestRecorder takes the place of the message boxes, so it must exist before the call whose
 * messages are counted. The archive has to be spoiled before createDataModule runs, since that
 * call opens it.
 */
#include "support/TempArchive.h"

#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "personnel/PersonnelList.h"
#include "data/Database.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "support/TestRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qh;
using qh::test::TempArchive;
using qh::ui::TestRecorder;

namespace {

QString archiveIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).filePath(QStringLiteral("persondata.mdb"));
}

// Overwrites the first page of a table's data with noise: the schema still reads, that table does not.
void damageTable(const QString &file, const QString &table)
{
    qint64 page = 0;
    {
        // The inner block ends this handle's life before the raw write below, so the lookup
        // connection is gone when the bytes change.
        auto db = Database::open(file, TempArchive::key());
        page = db->scalar(QStringLiteral("select rootpage from sqlite_master where name=?"), {table}).toLongLong();
    }
    // A missing table converts to 0, and page 1 holds the schema itself, so a root page above 1
    // shows both that the table was found and that the schema stays intact.
    ASSERT_GT(page, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1. For root page 5 the noise starts at 4 * kCipherPageSize + 100
    // and covers 200 bytes.
    f.seek((page - 1) * Database::kCipherPageSize + 100);
    f.write(QByteArray(200, char(0x5a)));
}

} // namespace

TEST(BadArchive, AFileWithoutTheArchivesTablesIsRefusedAtStart)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
    };
    const std::vector<Case> cases = {
        {"zero bytes", [](const QString &file) { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
        {"another program's database", [](const QString &file) {
             auto other = Database::create(file, TempArchive::key());
             other->exec(QStringLiteral("create table notes (id integer primary key, text)"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestRecorder recorder;
        QTemporaryDir dir;
        c.make(archiveIn(dir));
        EXPECT_EQ(createDataModule(dir.path()), nullptr);
        ASSERT_EQ(recorder.messages().size(), 1);
        EXPECT_EQ(recorder.last().text,
                  QStringLiteral("数据库文件“%1”不是本系统的数据库（缺少数据表 baseinfo），请重新安装软件或用备份恢复数据。")
                      .arg(QDir::toNativeSeparators(archiveIn(dir))));
        EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
        EXPECT_TRUE(App::endRequested());
        // For the zero-byte case both sides must be true, so the file stayed empty. For the other
        // database both must be false, so it was not truncated.
        EXPECT_EQ(QFileInfo(archiveIn(dir)).size() == 0, QString::fromLatin1(c.what) == QLatin1String("zero bytes"))
            << "nothing is written into a file that is not ours";
    }
}

TEST(BadArchive, AReadOnlyFileIsRefusedAtStartInsteadOfLosingEverySave)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    const QString file = archiveIn(dir);
    ASSERT_TRUE(QFile::copy(TempArchive::templateFile(), file));
    // Readable by everybody (a superuser keeps its groups, so the group may be the one that counts), writable by none.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The superuser writes any file; look at it as an ordinary operator would.
    const bool asRoot = geteuid() == 0;
    // Lowering just the effective id keeps the way back to 0 open.
    if (asRoot) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    // The result is kept and asserted after the id is restored, because an assertion returning
    // here would leave the later tests running with the lowered id.
    const bool visible = QFileInfo(file).isFile();
    auto data = createDataModule(dir.path());
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    ASSERT_TRUE(visible) << dir.path().toStdString() << " cannot be read by an ordinary user";
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("数据库文件“%1”是只读的，修改将无法保存。")
                                                    .arg(QDir::toNativeSeparators(file))))
        << recorder.last().text.toStdString();
    EXPECT_TRUE(App::endRequested());
}

TEST(BadArchive, ADamagedPageGivesAClearMessageNotACrash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(TempArchive::templateFile(), archiveIn(dir)));
    // QFile::copy carries the permissions along, and damageTable needs to open the file for
    // writing.
    QFile::setPermissions(archiveIn(dir), QFile::ReadOwner | QFile::WriteOwner);
    damageTable(archiveIn(dir), QStringLiteral("operator"));

    TestRecorder recorder;
    auto data = createDataModule(dir.path());
    ASSERT_NE(data, nullptr) << "the schema page is intact";
    // The main window's first step, the login, cannot read the operators: it says why and the program ends.
    TfrmMain main(*data);
    main.show();
    QTRY_VERIFY(App::endRequested());
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("数据库文件已损坏"))) << recorder.last().text.toStdString();
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
}
