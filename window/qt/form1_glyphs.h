// SPDX-License-Identifier: MIT
// The window's pictures, made in code: the pictures of the speed buttons "comma" and
// "point" (4-bit pictures in the standard 16-colour palette, black on silver; their
// bottom-left pixel, silver, gives the transparent colour) and the application icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainterPath>

namespace form1 {

// 22 by 27: a bold comma, a square dot with a tail that curves down to the left.
QImage CommaGlyph();
// 24 by 24: a square dot of 9 by 9 in the upper half.
QImage PointGlyph();

// The shapes of the two pictures' black, in their pixels, for screens of another scale:
// the same square dots, and the comma's tail as the smooth curve that its steps draw,
// within the bounds of the picture's black.
QPainterPath CommaInk();
QPainterPath PointInk();

// The application icon at 32, 64 and 128 pixels: the picture of data/icons/tarvik.xpm,
// enlarged pixel by pixel, the same pictures as the PNGs installed for the desktop.
QIcon ApplicationIcon();

}  // namespace form1
