#pragma once

#include <QLabel>

namespace qh {

// The banner across the top of the login windows; a click opens the maker's web site.
class PictureStrip : public QLabel {
    Q_OBJECT
public:
    explicit PictureStrip(QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace qh
