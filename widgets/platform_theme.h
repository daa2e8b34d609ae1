// SPDX-License-Identifier: MIT
// Qt's platform theme: which one the program lets Qt load, the colours of the GTK theme where
// Qt's GTK 3 theme renders it (Xfce, MATE, Cinnamon), and the switch of that theme while the
// program runs.
//
// Where Qt's GTK 3 theme (Debian's qt6-gtk-platformtheme, which libqt6gui6 recommends) is
// installed, Qt loads it on GNOME, Xfce, MATE and Cinnamon, and with it GTK 3 into the
// process: that costs start-up time and memory, and GTK's own accessibility bridge
// (at-spi2-atk) would put a second, empty application of the program's name on the
// accessibility bus beside the one that Qt's bridge puts there. So:
//   - on GNOME, where the program reads GNOME's settings itself, Qt takes its GNOME theme,
//     which speaks to GNOME without GTK (unless the user names a theme in
//     QT_QPA_PLATFORMTHEME);
//   - wherever GTK is loaded all the same (Xfce, MATE, Cinnamon, or a theme the user names),
//     GTK's accessibility bridge stays off (NO_AT_BRIDGE=1 while Qt loads its theme); Qt's
//     own bridge is not concerned.
// Both variables are set only while QApplication is built: the programs that the program
// starts (the editor of "Open File") get the environment as it was.
#pragma once

#include <optional>

#include "desktop_settings/desktop_colours.h"

class QApplication;

namespace widgets {

// Before QApplication is built: the choices above.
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
