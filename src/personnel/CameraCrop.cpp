/*
 * Keeps a crop frame inside the half-size picture on screen and cuts the matching area from the
 * full captured image.
 */
#include "CameraCrop.h"

#include <algorithm>

namespace qh {

QRect clampCropFrame(const QRect &frame, const QSize &shownPicture)
{
    QRect r = frame;
    // QRect's right() is left + width - 1; "one pixel short of the picture's right edge".
    const int maxRight = shownPicture.width() - 2;
    const int maxBottom = shownPicture.height() - 2;
    if (r.width() > maxRight + 1)
        r.setWidth(std::max(1, maxRight + 1));
    if (r.height() > maxBottom + 1)
        r.setHeight(std::max(1, maxBottom + 1));
    // Size is limited first, as the furthest left edge depends on it: in a picture 320 wide, a
    // frame 100 wide may start at 219, putting right() at 318.
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, maxRight - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, maxBottom - r.height() + 1)));
    return r;
}

QImage cropCapturedFrame(const QImage &captured, const QRect &frameInShownPicture)
{
    const QRect source(frameInShownPicture.topLeft() * kCaptureDisplayFactor,
                       frameInShownPicture.size() * kCaptureDisplayFactor);
    return captured.copy(source);
}

} // namespace qh
