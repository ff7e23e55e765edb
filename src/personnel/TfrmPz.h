#pragma once

#include "ui/ModalWindow.h"

#include <QImage>
#include <optional>

class QCamera;
class QComboBox;
class QLabel;
class QMediaCaptureSession;
class QVideoSink;
class QVideoWidget;

namespace qh {

class CropFrame;

// "数码照相": live picture from a webcam, a grabbed frame with a movable crop
// frame, and the picture handed to the registration or editing window.
class TfrmPz : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmPz(QWidget *parent = nullptr);
    ~TfrmPz() override;

    // A still picture stands in for the camera (a window without a device grabs it).
    void setStillSource(const QImage &frame) { m_still = frame; }

    void shoot();
    void cut();
    void save();
    void clearPictures();

    // The picture handed over by 保存(&S); null before.
    const QImage &savedPicture() const { return m_saved; }
    QImage capturedPicture() const { return m_captured; }
    QImage croppedPicture() const { return m_cropped; }
    CropFrame *cropFrame() const { return m_frame; }
    bool showsCaptured() const;
    bool showsCropped() const;

private:
    void startDevice(int index);
    QImage grabFrame() const;

    QComboBox *m_devices;
    QVideoWidget *m_video;
    QLabel *m_noImage;
    QLabel *m_capturedView;
    QLabel *m_croppedView;
    QLabel *m_hint;
    CropFrame *m_frame;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session;
    QVideoSink *m_sink;
    QImage m_still;
    QImage m_captured;
    QImage m_cropped;
    QImage m_saved;
};

// The dashed green crop frame; dragged with the left button, held inside its parent picture.
class CropFrame : public QWidget {
    Q_OBJECT
public:
    explicit CropFrame(QWidget *picture);
    void dragTo(const QPoint &topLeftInPicture);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint m_grab;
    bool m_dragging = false;
};

// Opens the camera window; the picture saved there (also left in pic/pztemp.bmp), or nothing.
std::optional<QImage> takePhoto(QWidget *parent);

} // namespace qh
