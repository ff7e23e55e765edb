#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "data/AppPaths.h"
#include <gtest/gtest.h>

// The staged application folder holds what a user's installation holds.
TEST(Delivery, StagedFolderIsComplete)
{
    const QDir app(QStringLiteral(QH_APP_DIR));
    for (const char *name : {"qinghe", "persondata.mdb", "regioncode.dat", "background.jpg", "help/index.html",
                             "人事资料导入模板.xls"}) {
        EXPECT_TRUE(QFileInfo::exists(app.filePath(QString::fromUtf8(name)))) << name;
    }
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("report"))).isDir());
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("qinghe"))).isExecutable());
}

TEST(Delivery, ImportTemplateIsAnExcel97Workbook)
{
    QFile f(QStringLiteral(QH_APP_DIR "/人事资料导入模板.xls"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compound document signature of .xls files.
    EXPECT_EQ(f.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
}

TEST(Delivery, AnInstalledCopyKeepsItsDataInTheUsersFolder)
{
    QTemporaryDir root;
    const QDir program(root.filePath(QStringLiteral("opt")));
    ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("report"))));
    for (const char *name : {"persondata.mdb", "background.jpg", "report/baseinfo.rmf", "regioncode.dat"}) {
        QFile f(program.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("delivered");
    }
    const QString data = root.filePath(QStringLiteral("home/.local/share/qinghe"));
    qputenv("QINGHE_DATA_DIR", QFile::encodeName(data));
    QString error;
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), data) << error.toStdString();
    for (const char *name : {"persondata.mdb", "background.jpg", "report/baseinfo.rmf"})
        EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(QString::fromLatin1(name)))) << name;
    for (const char *folder : {"backup", "pic"})
        EXPECT_TRUE(QFileInfo(QDir(data).filePath(QString::fromLatin1(folder))).isDir()) << folder;
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("regioncode.dat"))))
        << "read-only delivered files stay in the program folder";

    // The user's archive is never overwritten by a later start.
    QFile archive(QDir(data).filePath(QStringLiteral("persondata.mdb")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("the user's own");
    archive.close();
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), data);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), QByteArray("the user's own"));

    // A copy that is not installed keeps its data beside the program.
    qunsetenv("QINGHE_DATA_DIR");
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), program.path());
}

// Whether the copy is installed decides the data folder, never whether a
// folder happens to be writable: a build copy whose folder is read-only keeps
// its own archive (and says it cannot write it) instead of quietly using a
// copy in the home folder.
TEST(Delivery, TheInstalledMarkerAloneSendsTheDataToTheUsersFolder)
{
    QTemporaryDir root;
    const QDir program(root.filePath(QStringLiteral("copy")));
    ASSERT_TRUE(QDir().mkpath(program.path()));
    QFile archive(program.filePath(QStringLiteral("persondata.mdb")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("delivered");
    archive.close();
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString userData = root.filePath(QStringLiteral("home-data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData));
    qunsetenv("QINGHE_DATA_DIR");

    QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(archive.fileName(), QFileDevice::ReadOwner);
    QString error;
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), program.path());
    EXPECT_FALSE(QFileInfo::exists(userData + QStringLiteral("/qinghe"))) << "nothing is copied elsewhere";

    QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile marker(program.filePath(QString::fromLatin1(qh::paths::kInstalledMarker)));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(qh::paths::isInstalledCopy(program.path()));
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), userData + QStringLiteral("/qinghe"))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(userData + QStringLiteral("/qinghe/persondata.mdb")));
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home);
}

// A package keeps its programs and its delivered files apart: the marker names
// the delivered folder, from which a user's data folder is filled, and the
// programs' own folder is never taken for a data folder.
TEST(Delivery, AMarkerNamingTheDeliveredFolderIsFollowed)
{
    QTemporaryDir root;
    const QDir program(root.filePath(QStringLiteral("lib/qinghe")));
    const QDir delivered(root.filePath(QStringLiteral("share/qinghe")));
    ASSERT_TRUE(QDir().mkpath(program.path()));
    ASSERT_TRUE(QDir().mkpath(delivered.filePath(QStringLiteral("report"))));
    for (const QString &name : {QStringLiteral("persondata.mdb"), QStringLiteral("report/baseinfo.rmf")}) {
        QFile file(delivered.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    QFile marker(program.filePath(QString::fromLatin1(qh::paths::kInstalledMarker)));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("../../share/qinghe\n");
    marker.close();
    EXPECT_EQ(qh::paths::deliveredDir(program.path()), delivered.path());

    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString userData = root.filePath(QStringLiteral("home-data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData));
    qunsetenv("QINGHE_DATA_DIR");
    QString error;
    EXPECT_EQ(qh::paths::prepareDataFolder(program.path(), &error), userData + QStringLiteral("/qinghe")) << error.toStdString();
    QFile copied(userData + QStringLiteral("/qinghe/report/baseinfo.rmf"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("report/baseinfo.rmf"));
    EXPECT_TRUE(QFileInfo::exists(userData + QStringLiteral("/qinghe/persondata.mdb")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("persondata.mdb"))));
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home);
}

