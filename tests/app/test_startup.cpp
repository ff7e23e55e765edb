/*
 * Checks what happens when the data module is created at program start. A test puts a database, a
 * settings entry or nothing into a temporary folder, calls createDataModule on it and reads the
 * messages from a TestRecorder made before the call. A failure must give a null module, exactly
 * one message and an end request, while success gives none of these. The last test checks the main
 * window's title.
 */
#include "support/TempArchive.h"

#include "app/AppInfo.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;
using qh::ui::TestRecorder;

namespace {

// Returns void because ASSERT_TRUE can only stand in a function without a return value.
void copyDelivered(const QString &dir)
{
    const QString target = QDir(dir).filePath(QStringLiteral("persondata.mdb"));
    ASSERT_TRUE(QFile::copy(TempArchive::templateFile(), target));
    // QFile::copy takes over the source's permissions, so a read-only template would leave a copy
    // that cannot be written.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TEST(Startup, MissingDatabaseShowsItsMessageAndEnds)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    EXPECT_EQ(createDataModule(dir.path()), nullptr);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有找到数据库文件，请重新安装软件！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(App::endRequested());
}

TEST(Startup, DifferentlyKeyedFileShowsTheEnginesMessageAndEnds)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    copyDelivered(dir.path());
    // The temporary QSettings writes its entry to disk when it is destroyed at the end of this
    // statement, so the ini file is complete before createDataModule runs.
    QSettings(QDir(dir.path()).filePath(QStringLiteral("qinghe.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("database/key"), QStringLiteral("another-key"));
    EXPECT_EQ(createDataModule(dir.path()), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("数据库文件已损坏，或者不是本系统的数据库文件，或者数据库密钥不对。（file is encrypted or is not a database）")});
    EXPECT_TRUE(App::endRequested());
    EXPECT_FALSE(recorder.last().text.contains(QStringLiteral("another-key"))) << "the key is never shown";
}

TEST(Startup, DamagedFileShowsTheEnginesMessageAndEnds)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("persondata.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is present under the expected name, so the failure comes from its content and not
    // from a missing file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(createDataModule(dir.path()), nullptr);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_FALSE(recorder.last().text.isEmpty());
    EXPECT_TRUE(App::endRequested());
}

TEST(Startup, OpensTheDeliveredDatabaseWithTheKeySetting)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    copyDelivered(dir.path());
    // The key setting's default is the delivered key; an explicit entry with the same value works too.
    QSettings(QDir(dir.path()).filePath(QStringLiteral("qinghe.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("database/key"), TempArchive::key());
    auto dm = createDataModule(dir.path());
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(recorder.messages().isEmpty());
    EXPECT_FALSE(App::endRequested());
    EXPECT_EQ(DM_Data::instance(), dm.get());
    EXPECT_EQ(dm->UniCon1().scalar(QStringLiteral("select username from operator")).toString(),
              QStringLiteral("管理员"));
    // The instance follows the module's lifetime: set while dm lives, null again once it is
    // destroyed.
    dm.reset();
    EXPECT_EQ(DM_Data::instance(), nullptr);
}

TEST(MainWindow, CarriesTheApplicationTitle)
{
    TempArchive archive;
    TfrmMain window(archive.dm());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("青禾人事档案管理系统 V4.0 正式版"));
    EXPECT_EQ(window.objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(applicationTitle(), window.windowTitle());
}
