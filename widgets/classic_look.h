// The program's fixed look: Qt's Fusion style with a light palette close to the classic
// Windows colours, the same on every desktop, so that the black-and-silver pictures of the
// speed buttons stay legible under a dark theme.
#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

namespace platform {

// The button face, the colour of every window's client area.
inline constexpr QRgb kButtonFace = qRgb(212, 208, 200);

QPalette ClassicPalette();

// Puts the Fusion style and the classic palette in force for the whole application,
// tooltips included.
void ApplyClassicLook(QApplication& app);

}  // namespace platform
