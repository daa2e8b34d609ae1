// SPDX-License-Identifier: MIT
// Small pictures on screen: an icon drawn from one picture, enlarged pixel by pixel to the
// sizes it offers; and the ink of a two-colour picture drawn in a colour of the caller's
// choice, pixel for pixel at the scale it was made for and as a smooth shape at any other.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <initializer_list>

class QPainter;

namespace widgets {

// The icon keeps only the picture and makes each size when it is asked for: an icon of
// stored pictures would hold a copy of every size for as long as a window shows it, though
// the window system takes them once. A size between two offered ones is the larger one
// made smaller smoothly; every mode and state shows the same picture.
QIcon PictureIcon(const QImage& picture, std::initializer_list<int> sizes);

// The outline of the pixels of `picture` that are not `ground`, in the picture's pixels:
// the same shape as the picture, square steps and all.
QPainterPath PixelOutline(const QImage& picture, QRgb ground);

// `picture` with each black pixel turned `ink`; every other pixel unchanged.
QImage Inked(const QImage& picture, const QColor& ink);

// Fills `outline` (in the picture's pixels, whose top-left lands at `top_left` in the
// painter's logical coordinates) in `ink` at the painter's own scale: edge-smoothed, with
// every point of the outline put on a whole device pixel, so that straight edges stay
// sharp and a curve stays a curve. Nothing is painted outside the outline's bounds, grown
// to whole device pixels.
void FillOutline(QPainter& painter, const QPainterPath& outline, const QPointF& top_left, const QColor& ink);

}  // namespace widgets
