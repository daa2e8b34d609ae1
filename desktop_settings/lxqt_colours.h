// SPDX-License-Identifier: MIT
// LXQt's palette: the colours that LXQt's Appearance settings write into the group
// [Palette] of lxqt.conf (window_color, window_text_color, base_color, text_color,
// highlight_color, highlighted_text_color), read as the program reads KDE's colour groups.
// LXQt's own Qt plug-in (lxqt-qtplugin) builds its programs' palette from them; Debian 12
// has that plug-in for Qt 5 only, so the program reads the file itself on every release.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop_settings/desktop_colours.h"

namespace desktop_settings {

// What LXQt's programs show where lxqt.conf sets no palette: Qt's own light palette, which
// the Fusion style that LXQt uses by default draws in.
DesktopColours LxqtDefaults();

// The palette of lxqt.conf's text: each pair counts only with both its colours readable
// (window_color with window_text_color, base_color with text_color, highlight_color with
// highlighted_text_color); the buttons and tooltips take the window's pair, as LXQt's
// programs draw them. A pair that does not count is LXQt's default.
DesktopColours LxqtColoursFromText(std::string_view text);

// The files that may hold LXQt's palette, the first that sets one deciding: the user's
// $XDG_CONFIG_HOME/lxqt/lxqt.conf (default ~/.config), then lxqt/lxqt.conf in each folder
// of $XDG_CONFIG_DIRS (default /etc/xdg), as Qt's settings look for LXQt's.
std::vector<std::string> LxqtConfigFiles();

// LXQt's palette from those files; LXQt's default where none of them sets one.
DesktopColours LxqtColours(const std::vector<std::string>& files);

}  // namespace desktop_settings
