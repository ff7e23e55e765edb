/*
 * Takes a photo with a camera, lets the operator cut a piece out of it and hands the result to the
 * caller. startDevice connects the chosen camera to the video widget, shoot copies a frame from
 * there into m_captured, and cut makes m_cropped from it. The captured and the cropped view
 * replace each other, and the one on show decides what save writes. save also keeps the picture in
 * m_saved, which takePhoto returns once the window has been accepted.
 */
#include "TfrmPz.h"

#include "CameraCrop.h"
#include "data/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QCamera>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace qh {

namespace {
// Size of the live picture. Divided by the display factor it also gives the captured view its size
// before the first shot: 160 x 120 at a factor of 2.
constexpr QSize kLiveSize(320, 240);
constexpr QSize kCropSize(48, 64); // shown size; cuts 96 x 128 out of the frame

// One fixed name: shoot deletes the file left by an earlier photo and save writes the new one in
// its place.
QString transferFile()
{
    return QDir(paths::picFolder()).filePath(QStringLiteral("pztemp.bmp"));
}
} // namespace

// ---------------------------------------------------------------- crop frame

CropFrame::CropFrame(QWidget *picture) : QWidget(picture)
{
    setObjectName(QStringLiteral("CropFrame"));
    resize(kCropSize);
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// Moves the frame to the wanted corner as far as the picture allows. Only the corner of the
// clamped rectangle is used, so the frame keeps its size.
void CropFrame::dragTo(const QPoint &topLeftInPicture)
{
    move(clampCropFrame(QRect(topLeftInPicture, size()), parentWidget()->size()).topLeft());
}

void CropFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::green, 1, Qt::DashLine));
    // A one-pixel outline covers one pixel more than the rectangle's width and height. Less 1 each
    // way, the 48 x 64 frame is drawn from 0 to 47 and from 0 to 63; otherwise its right and
    // bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CropFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The point inside the frame where it was grabbed; dragging keeps that point under the mouse.
    m_grab = event->position().toPoint();
}

void CropFrame::mouseMoveEvent(QMouseEvent *event)
{
    // With the frame at (30, 30), grabbed at (10, 20), a mouse now at (15, 22) inside it is at
    // (45, 52) in the picture. Less the grab point, the new corner is (35, 32), a move by (5, 2).
    if (m_dragging)
        dragTo(mapToParent(event->position().toPoint()) - m_grab);
}

void CropFrame::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// ---------------------------------------------------------------- window

TfrmPz::TfrmPz(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmPz"));
    setWindowTitle(QStringLiteral("数码照相"));

    m_devices = new QComboBox(this);
    m_devices->setObjectName(QStringLiteral("DeviceCmb"));
    m_devices->setEditable(false);
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        m_devices->addItem(device.description(), device.id());

    auto *live = new QGroupBox(QStringLiteral("实时画面"), this);
    m_video = new QVideoWidget(live);
    m_video->setFixedSize(kLiveSize);
    // Has the same size as the video widget because the two take turns: startDevice shows one and
    // hides the other.
    m_noImage = new QLabel(QStringLiteral("没有图像"), live);
    m_noImage->setObjectName(QStringLiteral("NoImageLbl"));
    m_noImage->setAlignment(Qt::AlignCenter);
    m_noImage->setFixedSize(kLiveSize);
    m_noImage->setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto *liveLayout = new QVBoxLayout(live);
    liveLayout->addWidget(m_video);
    liveLayout->addWidget(m_noImage);

    auto *result = new QGroupBox(QStringLiteral("采集结果"), this);
    m_capturedView = new QLabel(result);
    m_capturedView->setObjectName(QStringLiteral("CapturedImg"));
    m_capturedView->setFixedSize(kLiveSize / kCaptureDisplayFactor);
    // A child of the captured view, so its geometry is in that view's coordinates, as cut() needs
    // it, and it disappears together with the view.
    m_frame = new CropFrame(m_capturedView);
    m_croppedView = new QLabel(result);
    m_croppedView->setObjectName(QStringLiteral("CroppedImg"));
    m_hint = new QLabel(QStringLiteral("(可以拖动截图框截取图像)"), result);
    m_hint->setObjectName(QStringLiteral("HintLbl"));
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(m_capturedView, 0, Qt::AlignCenter);
    resultLayout->addWidget(m_croppedView, 0, Qt::AlignCenter);
    resultLayout->addWidget(m_hint);
    resultLayout->addStretch();
    result->setMinimumWidth(200);

    auto *shootButton = namedButton(this, QStringLiteral("拍照(&P)"), "ShotBtn");
    auto *cutButton = namedButton(this, QStringLiteral("截取(&X)"), "CutBtn");
    auto *saveButton = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    auto *clearButton = namedButton(this, QStringLiteral("清除(&D)"), "ClearBtn");
    auto *exitButton = namedButton(this, QStringLiteral("退出(&C)"), "ExitBtn");

    auto *source = new QHBoxLayout;
    source->addWidget(new QLabel(QStringLiteral("视频来源："), this));
    source->addWidget(m_devices, 1);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(live);
    pictures->addWidget(result);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(pictures);
    layout->addLayout(buttonRow({shootButton, cutButton, saveButton, clearButton, exitButton}));

    m_session = new QMediaCaptureSession(this);
    // Holds the place until startDevice switches to the video widget's own sink.
    m_sink = new QVideoSink(this);
    // Connected after the list is filled, since adding the first device already changes the
    // current index. The camera is started once, by the call at the end.
    connect(m_devices, &QComboBox::currentIndexChanged, this, &TfrmPz::startDevice);
    connect(shootButton, &QPushButton::clicked, this, &TfrmPz::shoot);
    connect(cutButton, &QPushButton::clicked, this, &TfrmPz::cut);
    connect(saveButton, &QPushButton::clicked, this, &TfrmPz::save);
    connect(clearButton, &QPushButton::clicked, this, &TfrmPz::clearPictures);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    clearPictures();
    startDevice(m_devices->currentIndex());
}

TfrmPz::~TfrmPz()
{
    // Stops the camera while the session and the video widget it feeds still exist; as children of
    // the window they are deleted after this body.
    if (m_camera)
        m_camera->stop();
}

// Stops the running camera before another is opened. The device list is asked for afresh, so an
// index beyond its present end, like -1 for an empty box, leads to the "没有图像" label and no camera.
void TfrmPz::startDevice(int index)
{
    if (m_camera) {
        m_camera->stop();
        m_camera->deleteLater();
        m_camera = nullptr;
    }
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    const bool available = index >= 0 && index < devices.size();
    m_video->setVisible(available);
    m_noImage->setVisible(!available);
    if (!available)
        return;
    m_camera = new QCamera(devices[index], this);
    m_session->setCamera(m_camera);
    m_session->setVideoOutput(m_video);
    // The widget's sink shows the picture; frames are grabbed from it.
    m_sink = m_video->videoSink();
    m_camera->start();
}

// m_still takes precedence over the camera when it holds a picture. The result is a null image
// when no camera is active or no frame has arrived, and shoot tests for that.
QImage TfrmPz::grabFrame() const
{
    if (!m_still.isNull())
        return m_still;
    if (!m_camera || !m_camera->isActive() || !m_sink)
        return {};
    return m_sink->videoFrame().toImage();
}

bool TfrmPz::showsCaptured() const
{
    // isVisibleTo(this) asks whether the view would show if the window did, so the answer does not
    // depend on the window being open.
    return m_capturedView->isVisibleTo(this) && !m_captured.isNull();
}

bool TfrmPz::showsCropped() const
{
    return m_croppedView->isVisibleTo(this) && !m_cropped.isNull();
}

// The old transfer file goes first, even if no frame can be had. Without a frame the pictures in
// the window stay as they are.
void TfrmPz::shoot()
{
    QDir().mkpath(paths::picFolder());
    QFile::remove(transferFile());
    const QImage frame = grabFrame();
    if (frame.isNull())
        return;
    m_captured = frame.convertToFormat(QImage::Format_RGB32);
    // The earlier cut belongs to the previous photo.
    m_cropped = QImage();
    // The view follows the frame's own size, so the scale stays the same for different cameras:
    // 640 x 480 is shown as 320 x 240 at a factor of 2. It is resized before dragTo, which clamps
    // the crop frame to the view's size.
    m_capturedView->setFixedSize(m_captured.size() / kCaptureDisplayFactor);
    m_capturedView->setPixmap(QPixmap::fromImage(m_captured).scaled(m_capturedView->size()));
    m_capturedView->show();
    m_frame->dragTo(QPoint(0, 0));
    m_frame->show();
    m_hint->show();
    m_croppedView->hide();
}

// Cuts from the full-size photo, not from the reduced one on screen. m_captured is kept, so the
// uncut photo is lost only with the next shot or a clear.
void TfrmPz::cut()
{
    if (m_captured.isNull()) {
        Msg::remind(QStringLiteral("还没有采集有照片，无法截取！"));
        return;
    }
    m_cropped = cropCapturedFrame(m_captured, m_frame->geometry());
    m_croppedView->setPixmap(QPixmap::fromImage(m_cropped));
    m_croppedView->setFixedSize(m_cropped.size());
    m_capturedView->hide();
    m_frame->hide();
    m_croppedView->show();
}

// Takes the cropped picture if its view is showing, else the whole photo. The window closes only
// once the file has been written.
void TfrmPz::save()
{
    const bool cropped = m_croppedView->isVisibleTo(this);
    if (!cropped && m_captured.isNull()) {
        Msg::remind(QStringLiteral("还没有采集照片！"));
        return;
    }
    if (cropped && m_cropped.isNull()) {
        Msg::remind(QStringLiteral("还没有截取有照片！"));
        return;
    }
    m_saved = cropped ? m_cropped : m_captured;
    QDir().mkpath(paths::picFolder());
    if (!m_saved.save(transferFile(), "BMP")) {
        Msg::error(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(transferFile())));
        // Emptied again so that savedPicture() does not offer a photo whose file could not be
        // written. The window stays open for another try.
        m_saved = QImage();
        return;
    }
    accept();
}

// Back to the state before the first shot. The images are reset along with the labels because cut
// and save test the images; the camera keeps running.
void TfrmPz::clearPictures()
{
    m_captured = QImage();
    m_cropped = QImage();
    m_capturedView->clear();
    m_croppedView->clear();
    m_croppedView->hide();
    m_capturedView->show();
    m_frame->hide();
    m_hint->hide();
}

// Gives nothing when the operator leaves without saving. The picture is returned by value and so
// outlives the window.
std::optional<QImage> takePhoto(QWidget *parent)
{
    TfrmPz window(parent);
    if (runModal(&window) != QDialog::Accepted || window.savedPicture().isNull())
        return std::nullopt;
    return window.savedPicture();
}

} // namespace qh
