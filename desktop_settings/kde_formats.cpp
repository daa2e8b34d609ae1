// SPDX-License-Identifier: MIT
#include "desktop_settings/kde_formats.h"

#include <map>

#include "base/ascii.h"
#include "base/strings.h"
#include "desktop_settings/settings_file.h"

namespace desktop_settings {

namespace {
std::optional<std::string> PlasmaFormatsLocaleFromText(std::string_view text);
}  // namespace

namespace {

// KConfig's escapes in a value: \s blank, \t, \n, \r, \\ and \xNN; any other backslash stays.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 's':
        out.push_back(' ');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'x':
        if (i + 2 < text.size() && base::HexDigitValue(text[i + 1]) >= 0 &&
            base::HexDigitValue(text[i + 2]) >= 0) {
          out.push_back(
              static_cast<char>(base::HexDigitValue(text[i + 1]) * 16 + base::HexDigitValue(text[i + 2])));
          i += 2;
          break;
        }
        [[fallthrough]];
      default:
        out.push_back('\\');
        out.push_back(c);
    }
  }
  return out;
}

// The group that a header line "[A][B]" opens, as KConfig reads it: nested groups joined,
// a trailing "[$i]" (immutable) dropped; nothing for a header without its "]".
std::optional<std::string> GroupOfHeader(std::string_view line) {
  std::string group;
  bool first = true;
  std::size_t start = 1;
  for (;;) {
    const auto end = line.find(']', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view part = line.substr(start, end - start);
    if (!(part == "$i" && end + 1 == line.size())) {
      if (!first) group.push_back('\x1d');
      group += Unescape(part);
      first = false;
    }
    if (end + 1 >= line.size() || line[end + 1] != '[') break;
    start = end + 2;
  }
  return group;
}

}  // namespace

std::string PlasmaLocalercPath() { return UserConfigFile("plasma-localerc"); }

std::optional<std::string> PlasmaFormatsLocale(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const auto file = ReadSettingsFile(path);
  // KDE's file is a few lines: one beyond the read limit is something else.
  if (!file || !file->complete) return std::nullopt;
  return PlasmaFormatsLocaleFromText(file->text);
}

KConfigGroups KConfigEntries(std::string_view text) {
  KConfigGroups groups;
  // Entries before the first header belong to the group without a name.
  std::map<std::string, std::string>* entries = &groups[std::string()];
  for (const SettingsLine& line : SettingsLines(text)) {
    if (line.text.front() == '[') {
      // A broken header leaves the group as it was, as in KConfig.
      if (const auto group = GroupOfHeader(line.text)) entries = &groups[*group];
      continue;
    }
    // "KEY[$d]" needs no "=".
    std::string_view key = line.key;
    const std::string value = line.value ? Unescape(*line.value) : std::string();
    bool localised = false;
    bool deleted = false;
    bool broken = false;
    while (!key.empty() && key.back() == ']') {
      const auto open = key.rfind('[');
      if (open == std::string_view::npos) {
        broken = true;
        break;
      }
      const std::string_view option = key.substr(open + 1, key.size() - open - 2);
      if (!option.empty() && option.front() == '$')
        deleted = deleted || option.find('d') != std::string_view::npos;
      else
        localised = true;
      key = base::Trim(key.substr(0, open));
    }
    if (broken || localised || key.empty() || (!line.value && !deleted)) continue;
    const std::string name = Unescape(key);
    // A value with a NUL byte names nothing that the system could use: as if unset.
    if (deleted || value.find('\0') != std::string::npos)
      entries->erase(name);
    else
      (*entries)[name] = value;
  }
  return groups;
}

namespace {

// The same rule on the file's text.
std::optional<std::string> PlasmaFormatsLocaleFromText(std::string_view text) {
  const KConfigGroups groups = KConfigEntries(text);
  const auto formats = groups.find("Formats");
  if (formats == groups.end()) return std::nullopt;
  return NumbersLocaleOf(formats->second);
}

}  // namespace

}  // namespace desktop_settings
