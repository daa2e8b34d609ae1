// SPDX-License-Identifier: MIT
#include "desktop_settings/desktop_colours.h"

#include <charconv>
#include <utility>

#include "base/posix.h"
#include "base/strings.h"
#include "desktop_settings/current_desktop.h"
#include "desktop_settings/gnome_colours.h"
#include "desktop_settings/kde_formats.h"
#include "desktop_settings/lxqt_colours.h"
#include "desktop_settings/settings_file.h"

namespace desktop_settings {
namespace {

// A whole decimal number 0-255, blanks around it allowed as KConfig allows them.
std::optional<std::uint8_t> ColourPart(std::string_view text) {
  text = base::Trim(text);
  unsigned value = 0;
  // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only the
  // check of end rejects it. "256" parses whole and fails the range check; a minus sign is refused
  // because value is unsigned.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 255)
    return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::optional<Rgb> HexColour(std::string_view hex) {
  // Exactly six digits are needed, so short forms such as "#fff" give nothing instead of a wrong
  // colour.
  if (hex.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  // Each cast keeps the low eight bits: 3daee9 gives 3d (61), then ae (174) from 3dae, then e9
  // (233).
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)};
}

}  // namespace

DesktopColours GnomeColoursOf(std::string_view colour_scheme, bool high_contrast) {
  const bool dark = colour_scheme == "prefer-dark";
  DesktopColours out;
  if (high_contrast)
    out.scheme = dark ? DesktopColours::Scheme::HighContrastInverse : DesktopColours::Scheme::HighContrast;
  else
    out.scheme = dark ? DesktopColours::Scheme::Dark : DesktopColours::Scheme::Light;
  // Only the scheme is set; the five colour pairs stay empty, as they are given only under Kde and
  // Groups.
  return out;
}

std::optional<Rgb> ParseKdeColour(std::string_view text) {
  text = base::Trim(text);
  if (!text.empty() && text.front() == '#') return HexColour(text.substr(1));
  const std::vector<std::string_view> parts = base::SplitList(text, ',');
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  std::uint8_t rgba[4] = {};
  // A fourth part is checked like the others although it is then dropped: "1,2,3,300" gives
  // nothing, while "1,2,3,255" gives 1,2,3.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto part = ColourPart(parts[i]);
    if (!part) return std::nullopt;
    rgba[i] = *part;
  }
  return Rgb{rgba[0], rgba[1], rgba[2]};
}

namespace {

// Path of KDE's global settings: $XDG_CONFIG_HOME/kdeglobals, default ~/.config/kdeglobals;
// empty when neither variable is set.
std::string KdeglobalsPath() { return UserConfigFile("kdeglobals"); }

}  // namespace

DesktopColours BreezeDefaults() {
  DesktopColours out;
  out.scheme = DesktopColours::Scheme::Kde;
  const Rgb text{35, 38, 41};
  out.window = ColourPair{{239, 240, 241}, text};
  out.button = ColourPair{{252, 252, 252}, text};
  out.view = ColourPair{{255, 255, 255}, text};
  out.selection = ColourPair{{61, 174, 233}, {255, 255, 255}};
  out.tooltip = ColourPair{{247, 247, 247}, text};
  return out;
}

DesktopColours KdeColoursFromText(std::string_view text) {
  const KConfigGroups groups = KConfigEntries(text);
  // Looks up one group by its full name and gives a pair only when both colours parse. A missing
  // group, a missing key and an unreadable value all end as nullopt, which leaves the default in
  // place below.
  const auto pair = [&groups](const char* name) -> std::optional<ColourPair> {
    const auto group = groups.find(name);
    if (group == groups.end()) return std::nullopt;
    const auto colour = [&group](const char* key) -> std::optional<Rgb> {
      const auto entry = group->second.find(key);
      if (entry == group->second.end()) return std::nullopt;
      return ParseKdeColour(entry->second);
    };
    const auto background = colour("BackgroundNormal");
    const auto foreground = colour("ForegroundNormal");
    if (!background || !foreground) return std::nullopt;
    return ColourPair{*background, *foreground};
  };
  // Starting from the full Breeze set keeps all five pairs filled, whatever the text holds.
  DesktopColours out = BreezeDefaults();
  // Each slot points into out, so the assignment replaces that one pair as a whole. A text with
  // only a valid Colors:View changes the view and leaves the other four at Breeze.
  for (auto [name, slot] :
       {std::pair{"Colors:Window", &out.window}, std::pair{"Colors:Button", &out.button},
        std::pair{"Colors:View", &out.view}, std::pair{"Colors:Selection", &out.selection},
        std::pair{"Colors:Tooltip", &out.tooltip}})
    if (auto given = pair(name)) *slot = *given;
  return out;
}

DesktopColours KdeColours(const std::string& path) {
  // The path is empty when there is no place to look for kdeglobals; KDE is still the running
  // desktop, so its defaults apply and not Classic.
  if (path.empty()) return BreezeDefaults();
  const auto file = ReadSettingsFile(path);
  // kdeglobals holds a few hundred lines: one beyond the read limit is something else.
  if (!file || !file->complete) return BreezeDefaults();
  return KdeColoursFromText(file->text);
}

DesktopColours CurrentDesktopColours() {
  switch (CurrentDesktop()) {
    case Desktop::Gnome: {
      const GnomeColourSetting setting = ReadGnomeColours();
      return GnomeColoursOf(setting.colour_scheme, setting.high_contrast);
    }
    case Desktop::Kde:
      return KdeColours(KdeglobalsPath());
    case Desktop::Lxqt:
      return LxqtColours(LxqtConfigFiles());
    case Desktop::Gtk: {
      DesktopColours out;
      out.scheme = DesktopColours::Scheme::PlatformTheme;
      return out;
    }
    case Desktop::Other:
      break;
  }
  // A value-initialised result has the scheme Classic and no colour pairs.
  return {};
}

std::vector<std::string> DesktopColourFiles() {
  std::vector<std::string> files;
  // These cases have to name the same files that CurrentDesktopColours reads, or a change to the
  // colours would go unnoticed.
  switch (CurrentDesktop()) {
    case Desktop::Kde:
      // An empty path is left out, so the list holds only names that can be watched.
      if (std::string path = KdeglobalsPath(); !path.empty()) files.push_back(std::move(path));
      break;
    case Desktop::Lxqt:
      files = LxqtConfigFiles();
      break;
    // GNOME's settings are no file of this list; GnomeColourWatch follows them through GSettings.
    case Desktop::Gnome:
    case Desktop::Gtk:
    case Desktop::Other:
      break;
  }
  return files;
}

}  // namespace desktop_settings
