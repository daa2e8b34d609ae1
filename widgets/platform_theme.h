// SPDX-License-Identifier: MIT
// Qt's platform theme: what the program keeps out of the process while Qt loads it, the
// colours of the GTK theme where Qt's GTK 3 theme renders it (Xfce, MATE, Cinnamon), and the
// switch of that theme while the program runs.
//
// Where Qt's GTK 3 theme (Debian's qt6-gtk-platformtheme, which libqt6gui6 recommends) is
// installed, Qt loads it on GNOME, Xfce, MATE and Cinnamon, and with it GTK 3 into the
// process. GTK's own accessibility bridge (at-spi2-atk) would then put a second, empty
// application of the program's name on the accessibility bus beside the one that Qt's bridge
// puts there, which a screen reader lists as a program of its own. So the program keeps
// GTK's bridge off (NO_AT_BRIDGE=1, which the bridge reads, unless the user set it) while
// Qt loads its theme; Qt's own bridge does not read it. The variable is set only while
// QApplication is built: the programs that the program starts (the editor of "Open File")
// get the environment as it was.
//
// GTK itself stays, on GNOME too: Qt tries every theme plug-in it may take before its
// built-in GNOME theme, so only leaving the desktop's settings aside altogether
// (QGuiApplication::setDesktopSettingsAware) would keep it out, and that also drops the
// desktop's fonts in the message boxes and, with Qt 6.8, the light or dark scheme of the
// title bar that Qt draws on GNOME's Wayland session.
#pragma once

#include <optional>

#include "desktop_settings/desktop_colours.h"

class QApplication;

namespace widgets {

// Before QApplication is built: keeps GTK's accessibility bridge off, as above.
void ChoosePlatformTheme();

// The GTK theme's colours, as the GTK 3 that Qt's platform theme loaded draws its windows:
// the window's, the entry boxes', the selection's colours with their text (GTK's named
// colours theme_bg_color, theme_fg_color, theme_base_color, theme_text_color,
// theme_selected_bg_color, theme_selected_fg_color), high-contrast themes too. (Qt 6.4's GTK 3 theme makes of
// every GTK theme either Qt's light palette or a dark one, high contrast included; GTK itself knows the
// theme's own colours.) Nothing where no GTK is in the process (Qt's GTK 3 theme is not installed, or another
// one was taken) or the theme names none of them: no one then tells the GTK theme's colours.
std::optional<desktop_settings::DesktopColours> GtkThemeColours();

// From then on a theme change that Qt's platform theme announces (QEvent::ThemeChange, which
// Qt's GTK 3 theme sends when the GTK theme, its dark preference or the XSETTINGS that
// carry them change) runs ApplyDesktopLook again, once for the windows that it reaches
// together. Calling it again changes nothing.
void FollowPlatformTheme(QApplication& app);

}  // namespace widgets
