// SPDX-License-Identifier: MIT
// The desktop's colour scheme: what the running desktop says about the colours of windows.
// On GNOME its colour-scheme and high-contrast switches (gnome_colours.h), on KDE Plasma
// the colour groups of kdeglobals, on LXQt the palette of lxqt.conf (lxqt_colours.h); on
// Xfce, MATE and Cinnamon (and the other desktops that Qt gives its GTK 3 platform theme)
// the GTK theme, which only the toolkit that renders it knows: the widgets ask Qt's platform
// theme for it. Elsewhere nothing, and the program keeps its classic light colours. A
// desktop that runs but has nothing set still speaks: its default is its own palette
// (GNOME's light colours, KDE's Breeze, LXQt's Qt light palette). Every missing or broken
// part of the settings counts as that default, silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop_settings {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }
};

// A background and the text drawn on it.
struct ColourPair {
  Rgb background;
  Rgb foreground;
  friend bool operator==(const ColourPair& a, const ColourPair& b) {
    return a.background == b.background && a.foreground == b.foreground;
  }
};

struct DesktopColours {
  enum class Scheme {
    Classic,              // no desktop speaks: the classic light colours
    Light,                // GNOME's default and light scheme
    Dark,                 // GNOME's dark scheme
    HighContrast,         // black on white
    HighContrastInverse,  // white on black
    Kde,                  // KDE's colour groups below, each given with both its colours
    Groups,               // another desktop's colours in the same groups (LXQt's palette, the GTK theme's)
    PlatformTheme,        // the GTK theme, read through Qt's platform theme (Xfce, MATE, Cinnamon)
  };
  Scheme scheme = Scheme::Classic;
  // KDE's groups: windows, buttons, the boxes text is typed into, selected text, tooltips;
  // all five are given under Scheme::Kde and Scheme::Groups.
  std::optional<ColourPair> window, button, view, selection, tooltip;
};

// GNOME's two switches as the program reads them: "prefer-dark" is dark; "default",
// "prefer-light" or anything else is GNOME's light palette; high contrast wins, white on black where dark is
// preferred too, as GNOME's own inverse high-contrast theme.
DesktopColours GnomeColoursOf(std::string_view colour_scheme, bool high_contrast);

// A colour as KConfig writes one: "r,g,b" (or "r,g,b,a", the alpha left aside) with each
// part 0-255, or "#rrggbb"; nothing for anything else.
std::optional<Rgb> ParseKdeColour(std::string_view text);

// The colours KDE's own colour-scheme code (KColorScheme, the same in KDE Frameworks 5 and
// 6) falls back to where kdeglobals holds no group: Breeze's light palette.
DesktopColours BreezeDefaults();

// KDE's colour groups [Colors:Window], [Colors:Button], [Colors:View], [Colors:Selection]
// and [Colors:Tooltip]: each group counts only with both its BackgroundNormal and its
// ForegroundNormal readable, so that no text ends up in a colour chosen for another
// background; a group that does not count is Breeze's default, as in KDE's own programs.
DesktopColours KdeColoursFromText(std::string_view text);
// The same on a file; Breeze's defaults when it is missing, no regular file, unreadable or
// too large.
DesktopColours KdeColours(const std::string& path);

// What the running desktop (XDG_CURRENT_DESKTOP) says, read afresh on every call.
DesktopColours CurrentDesktopColours();

// The files whose change may change the colours: on KDE Plasma the user's kdeglobals
// (which KDE replaces by rename), on LXQt the files of its palette (LxqtConfigFiles);
// none elsewhere.
std::vector<std::string> DesktopColourFiles();

}  // namespace desktop_settings
