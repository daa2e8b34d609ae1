// The program's look: Qt's Fusion style in the desktop's colours. The class library's system
// colours (the button face, the window text, the selection...) follow the desktop's colour
// scheme, as they follow the user's scheme on the system the program was designed for:
// light, dark or high contrast on GNOME, the colour groups of KDE Plasma; the classic light
// colours, close to the classic Windows ones, where the desktop says nothing.
#pragma once

#include <QColor>
#include <QPalette>

#include "regional/desktop_colours.h"

class QApplication;

namespace widgets {

// The classic button face, the colour of every window's client area.
inline constexpr QRgb kButtonFace = qRgb(212, 208, 200);

QPalette ClassicPalette();

// The palette of a colour scheme the desktop names.
QPalette PaletteOf(const regional::DesktopColours& colours);

// Puts `palette` in force for the whole application: every window, the tooltips included.
void ApplyPalette(const QPalette& palette);

// Puts the Fusion style and the palette of the desktop's current colour scheme in force;
// called again after a settings change, it only changes the palette.
void ApplyDesktopLook(QApplication& app);

}  // namespace widgets
