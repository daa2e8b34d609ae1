// SPDX-License-Identifier: MIT
#include "desktop_settings/lxqt_colours.h"

#include <optional>

#include "base/posix.h"
#include "base/strings.h"
#include "desktop_settings/kde_formats.h"
#include "desktop_settings/settings_file.h"

namespace desktop_settings {
namespace {

// Qt writes a string value that holds a comma in quotes: "r,g,b" comes back whole.
std::string_view Unquoted(std::string_view value) {
  // A lone quote is both the first and the last character; the length test leaves it as it stands.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// Only the presence of window_color counts, not whether it can be read: a file with just
// base_color is passed over.
bool SetsPalette(const KConfigGroups& groups) {
  const auto group = groups.find("Palette");
  return group != groups.end() && group->second.count("window_color") != 0;
}

}  // namespace

DesktopColours LxqtDefaults() {
  DesktopColours out;
  out.scheme = DesktopColours::Scheme::Groups;
  const Rgb black{0, 0, 0};
  out.window = out.button = out.tooltip = ColourPair{{239, 239, 239}, black};
  out.view = ColourPair{{255, 255, 255}, black};
  out.selection = ColourPair{{48, 140, 198}, {255, 255, 255}};
  return out;
}

DesktopColours LxqtColoursFromText(std::string_view text) {
  const KConfigGroups groups = KConfigEntries(text);
  // Starting from the defaults lets each pair below replace its own part independently of the
  // others.
  DesktopColours out = LxqtDefaults();
  const auto group = groups.find("Palette");
  if (group == groups.end()) return out;
  const auto colour = [&group](const char* key) -> std::optional<Rgb> {
    const auto entry = group->second.find(key);
    if (entry == group->second.end()) return std::nullopt;
    return ParseKdeColour(Unquoted(base::Trim(entry->second)));
  };
  // Both or neither: a file's window_color of 0,0,0 without its text colour would otherwise put
  // the default black text on black.
  const auto pair = [&colour](const char* background, const char* foreground) -> std::optional<ColourPair> {
    const auto b = colour(background);
    const auto f = colour(foreground);
    if (!b || !f) return std::nullopt;
    return ColourPair{*b, *f};
  };
  if (auto window = pair("window_color", "window_text_color"))
    out.window = out.button = out.tooltip = *window;
  if (auto view = pair("base_color", "text_color")) out.view = *view;
  if (auto selection = pair("highlight_color", "highlighted_text_color")) out.selection = *selection;
  return out;
}

std::vector<std::string> LxqtConfigFiles() {
  std::vector<std::string> files;
  // The path is empty when neither XDG_CONFIG_HOME nor HOME is set; the system folders are then
  // the only candidates.
  if (std::string user = UserConfigFile("lxqt/lxqt.conf"); !user.empty()) files.push_back(std::move(user));
  const std::string dirs = base::NonEmptyEnv("XDG_CONFIG_DIRS").value_or("/etc/xdg");
  // Only absolute folders count: "/etc/xdg:conf:/opt" yields /etc/xdg/lxqt/lxqt.conf and
  // /opt/lxqt/lxqt.conf, in that order.
  for (const std::string_view dir : base::SplitList(dirs, ':'))
    if (!dir.empty() && dir.front() == '/') files.push_back(std::string(dir) + "/lxqt/lxqt.conf");
  return files;
}

DesktopColours LxqtColours(const std::vector<std::string>& files) {
  for (const std::string& path : files) {
    const auto file = ReadSettingsFile(path);
    // A file cut off at the read limit is skipped, since a later entry beyond the cut could
    // replace or delete one already read.
    if (!file || !file->complete) continue;
    // Files are never merged: pairs that the deciding file lacks come from the defaults, not from
    // the next file.
    if (SetsPalette(KConfigEntries(file->text))) return LxqtColoursFromText(file->text);
  }
  return LxqtDefaults();
}

}  // namespace desktop_settings
