// The pictures of the speed buttons "comma" and "point": 4-bit pictures in the standard
// 16-colour palette, black on silver. Their bottom-left pixel, silver, gives the
// transparent colour.
#pragma once

#include <QImage>

namespace form1 {

// 22 by 27: a bold comma, a square dot with a tail that curves down to the left.
QImage CommaGlyph();
// 24 by 24: a square dot of 9 by 9 in the upper half.
QImage PointGlyph();

}  // namespace form1
