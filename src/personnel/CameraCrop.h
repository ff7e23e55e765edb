#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace qh {

// The captured frame is shown at half its size; the crop frame lives in that
// shown picture and cuts twice its size out of the frame.
inline constexpr int kCaptureDisplayFactor = 2;

// The frame held inside the shown picture: its left and top edges not before the
// picture's, its right and bottom edges at most one pixel short of the picture's.
QRect clampCropFrame(const QRect &frame, const QSize &shownPicture);

// The part of the captured frame under the crop frame, at twice the frame's size.
QImage cropCapturedFrame(const QImage &captured, const QRect &frameInShownPicture);

} // namespace qh
