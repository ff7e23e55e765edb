/*
 * Checks how an employee's picture becomes the stored photo columns and how stored bytes become an
 * image again. Pictures are encoded in memory from one small sample image, and StorePersonPhoto
 * receives them as bytes, as a chosen file or as the camera's bitmap, working inside a temporary
 * folder. The tests then compare the returned columns and look into the pic folder, because
 * storing a photo must leave no working files there.
 */
#include "personnel/PersonRules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;

namespace {

QImage sampleImage()
{
    // The unequal sides let the 40 by 50 size checks notice a swapped width and height.
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The file is flushed and closed when f goes out of scope, so the path can be used as soon as this
// returns. A failed ASSERT_TRUE leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// entryList also gives an empty list for a missing folder, so an empty result proves only that no
// files are left, not that pic exists.
QStringList picFiles(const QTemporaryDir &dir)
{
    return QDir(QDir(dir.path()).filePath(QStringLiteral("pic"))).entryList(QDir::Files);
}

} // namespace

TEST(StorePersonPhoto, NoPictureClearsThePhoto)
{
    QTemporaryDir app;
    const StoredPhoto stored = StorePersonPhoto(app.path(), std::nullopt, QString(), QString(), QStringLiteral("0001"));
    EXPECT_TRUE(stored.photo.isNull());
    EXPECT_TRUE(stored.p_type.isNull());
    EXPECT_TRUE(stored.shown.isNull());
}

TEST(StorePersonPhoto, JpegIsStoredUnchanged)
{
    QTemporaryDir app;
    const QByteArray jpeg = encoded(sampleImage(), "JPEG");
    const StoredPhoto stored = StorePersonPhoto(app.path(), jpeg, QString(), QString(), QStringLiteral("0001"));
    // JPEG is lossy, so byte equality shows that the data was passed through and not encoded
    // again.
    EXPECT_EQ(stored.photo.toByteArray(), jpeg);
    EXPECT_EQ(stored.p_type.toString(), QStringLiteral("jpg"));
    EXPECT_EQ(stored.shown.size(), QSize(40, 50));
    EXPECT_TRUE(picFiles(app).isEmpty()) << "the transient pic/0001.jpg is removed";
}

TEST(StorePersonPhoto, ChosenBitmapBecomesJpeg)
{
    QTemporaryDir app;
    const QString chosen = QDir(app.path()).filePath(QStringLiteral("照片.bmp"));
    writeFile(chosen, encoded(sampleImage(), "BMP"));
    // The capital extension and the blanks in the name and number must not keep the bitmap from
    // being recognised and converted.
    const StoredPhoto stored =
        StorePersonPhoto(app.path(), std::nullopt, QStringLiteral("Select.BMP "), chosen, QStringLiteral(" 0002 "));
    EXPECT_EQ(stored.p_type.toString(), QStringLiteral("jpg"));
    EXPECT_TRUE(stored.photo.toByteArray().startsWith("\xFF\xD8")) << "JPEG data";
    EXPECT_EQ(stored.shown.size(), QSize(40, 50));
    EXPECT_TRUE(QFile::exists(chosen)) << "the operator's own file stays";
    EXPECT_TRUE(picFiles(app).isEmpty());
}

TEST(StorePersonPhoto, CameraPictureLeavesNoFilesBehind)
{
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("pic"));
    writeFile(QDir(app.path()).filePath(QStringLiteral("pic/pztemp.bmp")), encoded(sampleImage(), "BMP"));
    // The name pz.bmp with an empty path leads to pic/pztemp.bmp, which therefore has to be in
    // place before the call.
    const StoredPhoto stored =
        StorePersonPhoto(app.path(), std::nullopt, QStringLiteral("pz.bmp"), QString(), QStringLiteral("0003"));
    EXPECT_EQ(stored.p_type.toString(), QStringLiteral("jpg"));
    EXPECT_FALSE(stored.shown.isNull());
    EXPECT_TRUE(picFiles(app).isEmpty()) << "neither pic/pztemp.bmp nor pic/0003.jpg remains";
}

TEST(StorePersonPhoto, UnreadableBitmapIsAnError)
{
    QTemporaryDir app;
    EXPECT_THROW(StorePersonPhoto(app.path(), std::nullopt, QStringLiteral("pz.bmp"), QString(), QStringLiteral("1")),
                 AppError);
}

TEST(StorePersonPhoto, UnwritableFolderIsAnError)
{
    QTemporaryDir app;
    // A file where the pic folder should be.
    writeFile(QDir(app.path()).filePath(QStringLiteral("pic")), "x");
    try {
        StorePersonPhoto(app.path(), encoded(sampleImage(), "JPEG"), QString(), QString(), QStringLiteral("1"));
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test too.
        FAIL();
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("pic"))) << e.what();
    }
}

TEST(StorePersonPhoto, NumbersThatAreNoFileNameStayInsideThePicFolder)
{
    QTemporaryDir app;
    const QByteArray jpeg = encoded(sampleImage(), "JPEG");
    // Used as it stands, this number would turn pic/../x/y into a path under x beside the pic
    // folder, hence the last check below.
    const StoredPhoto stored = StorePersonPhoto(app.path(), jpeg, QString(), QString(), QStringLiteral("../x/y"));
    EXPECT_EQ(stored.photo.toByteArray(), jpeg);
    EXPECT_EQ(photoFileStem(QStringLiteral("../x/y")), QStringLiteral(".._x_y"));
    EXPECT_EQ(photoFileStem(QStringLiteral("..")), QStringLiteral("_"));
    EXPECT_FALSE(QFile::exists(QDir(app.path()).filePath(QStringLiteral("x"))));
}

TEST(LoadPersonPhoto, TwoRules)
{
    const QByteArray jpeg = encoded(sampleImage(), "JPEG");
    const QByteArray bmp = encoded(sampleImage(), "BMP");
    struct Case {
        const char *pType;
        QByteArray data;
        PhotoRule rule;
        bool picture;
    };
    // OnOpen shows JPEG data even under the type bmp but nothing for an empty type. OnMove refuses
    // png although the bytes would decode, and undecodable bytes give a null image.
    const Case cases[] = {
        {"jpg", jpeg, PhotoRule::OnOpen, true},  {"bmp", jpeg, PhotoRule::OnOpen, true},
        {"", jpeg, PhotoRule::OnOpen, false},    {"jpg", jpeg, PhotoRule::OnMove, true},
        {"bmp", bmp, PhotoRule::OnMove, true},   {"png", jpeg, PhotoRule::OnMove, false},
        {"jpg", "garbage", PhotoRule::OnMove, false},
    };
    for (const Case &c : cases) {
        const QImage image = LoadPersonPhoto(QString::fromLatin1(c.pType), c.data, c.rule);
        EXPECT_EQ(!image.isNull(), c.picture) << c.pType << " rule " << int(c.rule);
    }
}
