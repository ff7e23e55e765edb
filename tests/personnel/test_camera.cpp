/*
 * Checks the crop geometry as plain functions, then drives the photo window with button clicks and
 * a still picture in place of a camera. A shot yields a picture, an optional cut narrows it to the
 * frame, and saving hands it over both in memory and as a transfer file that the photo storing
 * step later consumes. The frame sits on a 160 by 120 preview, half the size of the 320 by 240
 * test picture, so frame coordinates double on the way to the cut.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "personnel/CameraCrop.h"
#include "personnel/PersonRules.h"
#include "personnel/TfrmPz.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// A frame whose pixel colour tells where it came from: red grows to the right, green downwards.
QImage testFrame()
{
    // 319 and 239 are the last column and row, so each colour runs over the full 0 to 255. Red has
    // fewer levels than there are columns, so neighbours can match: x=0 and x=1 both give 0.
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 255 / 319, y * 255 / 239, 90));
    }
    return image;
}

class CameraTest : public ::testing::Test {
protected:
    QString transferFile() const { return archive.file(QStringLiteral("pic/pztemp.bmp")); }

    TempArchive archive; // also the executable's folder
    TestRecorder recorder;
};

} // namespace

TEST(CameraCrop, FrameStaysInsideThePicture)
{
    const QSize picture(160, 120);
    struct Case {
        QRect asked, kept;
    };
    // The limit is one pixel short of the picture's last: the right edge may reach 158 of columns
    // 0 to 159. A frame 48 wide asked at x=150 is therefore pushed back to 111, since
    // 111+48-1=158; one larger than the picture shrinks to 159 by 119.
    const Case cases[] = {
        {{10, 10, 48, 64}, {10, 10, 48, 64}},
        {{-5, -9, 48, 64}, {0, 0, 48, 64}},
        {{150, 100, 48, 64}, {159 - 1 - 48 + 1, 119 - 1 - 64 + 1, 48, 64}},
        {{0, 0, 400, 400}, {0, 0, 159, 119}},
    };
    for (const Case &c : cases) {
        const QRect kept = clampCropFrame(c.asked, picture);
        EXPECT_EQ(kept, c.kept) << c.asked.x() << "," << c.asked.y();
        EXPECT_LE(kept.right(), picture.width() - 2) << "one pixel short of the right edge";
        EXPECT_LE(kept.bottom(), picture.height() - 2);
    }
}

TEST(CameraCrop, CutsTwiceTheFrameFromTheCapturedPicture)
{
    const QImage frame = testFrame();
    // The frame doubles to x=40, y=60, 96 by 128, so the last pixel of the cut lies at 40+95=135
    // and 60+127=187.
    const QImage cut = cropCapturedFrame(frame, QRect(20, 30, 48, 64));
    EXPECT_EQ(cut.size(), QSize(96, 128));
    EXPECT_EQ(cut.pixelColor(0, 0), frame.pixelColor(40, 60));
    EXPECT_EQ(cut.pixelColor(95, 127), frame.pixelColor(135, 187));
}

TEST_F(CameraTest, WithoutACameraNothingIsShownOrSaved)
{
    TfrmPz window;
    EXPECT_EQ(child<QComboBox>(&window, "DeviceCmb")->count(), 0);
    // The test does not show the window, and isVisible() is false for a child of a hidden window;
    // isVisibleTo() tells whether the label itself is hidden.
    EXPECT_TRUE(child<QLabel>(&window, "NoImageLbl")->isVisibleTo(&window));
    EXPECT_EQ(child<QLabel>(&window, "NoImageLbl")->text(), QStringLiteral("没有图像"));
    click(&window, "ShotBtn");
    EXPECT_TRUE(window.capturedPicture().isNull());
    click(&window, "SaveBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("还没有采集照片！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    click(&window, "CutBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("还没有采集有照片，无法截取！"));
}

TEST_F(CameraTest, SavingAfterAShotHandsOverTheWholeFrame)
{
    QDir(archive.dir()).mkpath(QStringLiteral("pic"));
    QFile old(transferFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left over");
    old.close();

    TfrmPz window;
    window.setStillSource(testFrame());
    click(&window, "ShotBtn");
    EXPECT_FALSE(QFile::exists(transferFile())) << "an earlier transfer file is deleted first";
    EXPECT_TRUE(window.showsCaptured());
    EXPECT_TRUE(child<QLabel>(&window, "HintLbl")->isVisibleTo(&window));
    click(&window, "SaveBtn");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.savedPicture().size(), QSize(320, 240));
    QImage transferred(transferFile());
    EXPECT_EQ(transferred.size(), QSize(320, 240));
}

TEST_F(CameraTest, DraggedFrameCutsThePartUnderIt)
{
    TfrmPz window;
    window.setStillSource(testFrame());
    activate(&window);
    click(&window, "ShotBtn");
    CropFrame *frame = window.cropFrame();
    ASSERT_TRUE(frame->isVisible());
    // Drag it 30 px right and 20 px down with the mouse, then far beyond the picture.
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Pressed at (5,5) and moved to (35,25), the frame shifts by (30,20). The release that follows
    // uses coordinates inside the moved frame and must not shift it again.
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), frame->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(35, 25));
    EXPECT_EQ(frame->pos(), QPoint(30, 20));
    frame->dragTo(QPoint(1000, 1000));
    EXPECT_EQ(frame->geometry().right(), 160 - 2);
    EXPECT_EQ(frame->geometry().bottom(), 120 - 2);
    frame->dragTo(QPoint(30, 20));

    click(&window, "CutBtn");
    EXPECT_TRUE(window.showsCropped());
    EXPECT_FALSE(frame->isVisible());
    click(&window, "SaveBtn");
    EXPECT_EQ(window.savedPicture().size(), QSize(96, 128));
    // The frame stood at (30,20), which doubles to (60,40) in the captured picture.
    EXPECT_EQ(window.savedPicture().pixelColor(0, 0), testFrame().pixelColor(60, 40));
}

TEST_F(CameraTest, ClearedShotStoresNoPhotoAndAStoredShotLeavesNoFiles)
{
    TfrmPz window;
    window.setStillSource(testFrame());
    click(&window, "ShotBtn");
    click(&window, "ClearBtn");
    EXPECT_TRUE(window.capturedPicture().isNull());
    EXPECT_FALSE(window.cropFrame()->isVisibleTo(&window));
    click(&window, "SaveBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("还没有采集照片！"));

    // A saved shot goes through pic/pztemp.bmp into the record as JPEG, leaving no file behind.
    click(&window, "ShotBtn");
    click(&window, "SaveBtn");
    ASSERT_TRUE(QFile::exists(transferFile()));
    // No pixels are passed here, only the marker pz.bmp, so the picture has to come from the
    // transfer file checked just above.
    const StoredPhoto stored =
        StorePersonPhoto(archive.dir(), std::nullopt, QStringLiteral("pz.bmp"), QString(), QStringLiteral("0001"));
    EXPECT_EQ(stored.p_type.toString(), QStringLiteral("jpg"));
    EXPECT_TRUE(QDir(archive.file(QStringLiteral("pic"))).entryList(QDir::Files).isEmpty());
}

TEST_F(CameraTest, TakePhotoReturnsThePictureOrNothing)
{
    // The handler is registered first because takePhoto() does not return until the dialog is
    // closed.
    recorder.onNextDialog([](QDialog *d) { click(d, "ExitBtn"); });
    EXPECT_FALSE(takePhoto(nullptr).has_value());
    recorder.onNextDialog([](QDialog *d) {
        static_cast<TfrmPz *>(d)->setStillSource(testFrame());
        click(d, "ShotBtn");
        click(d, "SaveBtn");
    });
    const auto photo = takePhoto(nullptr);
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(photo->size(), QSize(320, 240));
}
