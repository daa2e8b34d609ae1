// SPDX-License-Identifier: MIT
// The program's look: Qt's Fusion style in the desktop's colours, with edges that show. The class library's
// system colours (the button face, the window text, the selection...) follow the desktop's colour scheme, as
// they follow the user's scheme on the system the program was designed for: light, dark or high contrast on
// GNOME, the colour groups of KDE Plasma, the GTK theme's colours on Xfce, MATE and Cinnamon
// (platform_theme.h), LXQt's palette; the classic light colours, close to the classic Windows ones, where no
// desktop speaks.
//
// Every control's edge stands out from the face around it by at least 3:1 (the contrast
// that WCAG 2.1 asks of what identifies a control) on at least two of its sides: the
// palette's bevel shades (Light, Midlight, Mid, Dark, Shadow) are derived from each scheme
// so that its lit or its shadowed edge does, and the boxes and push buttons, whose Fusion
// outline is the window's colour darkened by a fixed share (1.2:1 on a dark face), are
// edged in those shades: boxes sunken, buttons raised. In high contrast both are the
// text's colour, and every button shows all four edges.
#pragma once

#include <QColor>
#include <QPalette>

#include "desktop_settings/desktop_colours.h"

class QApplication;

namespace widgets {

// The classic button face, the colour of every window's client area.
inline constexpr QRgb kButtonFace = qRgb(212, 208, 200);

QPalette ClassicPalette();

// The contrast ratio of two colours as WCAG 2.1 defines it, 1 to 21, and the least one an
// edge has against its face.
double EdgeContrast(const QColor& a, const QColor& b);
inline constexpr double kEdgeContrast = 3.0;

// The lightest colour of the face that Fusion paints on a push button of this button
// colour: the top of its gradient.
QColor FusionButtonFace(const QColor& button);

// The colour of the ring that shows the keyboard focus on a box or a push button: the
// selection colour where it stands out at kEdgeContrast from the button's face (as the
// palette has it and as Fusion paints it) and from the boxes' background; else the
// selection's hue made lighter or darker until it does; else the text's colour. The
// selection colour of several schemes is too weak for it (GNOME's light and dark, KDE's
// Breeze).
QColor FocusRingColour(const QPalette& palette);

// The palette of a colour scheme the desktop names.
QPalette PaletteOf(const desktop_settings::DesktopColours& colours);

// Puts `palette` in force for the whole application: every window, the tooltips included.
void ApplyPalette(const QPalette& palette);

// Puts the Fusion style (with the edges above) and the palette of the desktop's current colour scheme in
// force; called again after a settings change, it only changes the palette.
void ApplyDesktopLook(QApplication& app);

}  // namespace widgets
