#include <QDir>
#include <QFile>
#include <QFileInfo>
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
