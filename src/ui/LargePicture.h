#pragma once

#include <QDialog>
#include <QImage>

namespace qh {

// "照片大图": a picture at its own size (fitted proportionally when the screen
// or the resized window is smaller); a click or Esc closes it. Other callers
// give it their own caption ("大图").
class TfrmLargePhoto : public QDialog {
    Q_OBJECT
public:
    TfrmLargePhoto(const QImage &picture, QWidget *parent = nullptr,
                   const QString &caption = QStringLiteral("照片大图"));

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QImage m_picture;
};

} // namespace qh
