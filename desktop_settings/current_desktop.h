// SPDX-License-Identifier: MIT
// Which desktop runs, as XDG_CURRENT_DESKTOP names it: the one answer to that question for
// every part of the program (its regional formats, its colours, the display path at start).
//
// The variable is a list of names separated by ":", the most specific first ("ubuntu:GNOME",
// "Budgie:GNOME"). The rule: the entries are compared with the names below whatever their
// case (ASCII), as Qt compares them, in order, and the first entry that names a desktop the
// program knows decides ("KDE:GNOME" is KDE). Nothing, or no known name, is Other.
#pragma once

#include <string_view>

namespace desktop_settings {

enum class Desktop {
  Other,
  Gnome,  // "GNOME": its own settings are read through GIO
  Kde,    // "KDE": kdeglobals and plasma-localerc
  Lxqt,   // "LXQt": lxqt.conf
  Gtk,    // "XFCE", "MATE", "X-Cinnamon", "LXDE", "Unity": the desktops for which Qt loads its
          // GTK 3 platform theme, which tells their theme
};

// The desktop that a value of XDG_CURRENT_DESKTOP names, by the rule above.
Desktop DesktopOf(std::string_view xdg_current_desktop);

// The desktop that the environment names now (read afresh on every call).
Desktop CurrentDesktop();

}  // namespace desktop_settings
