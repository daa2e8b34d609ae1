// SPDX-License-Identifier: MIT
// KDE Plasma's formats setting: the [Formats] group of $XDG_CONFIG_HOME/plasma-localerc
// (System Settings > Region & Language), read as KConfig reads it, on top of the settings
// file reader (settings_file.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace desktop_settings {

// The entries of every group of a file written as KDE writes its configuration, read as
// KConfig reads them: lines trimmed, "#" comments, a later entry replacing an earlier one,
// "[$d]" deleting it, localised variants ("KEY[de]") left aside, escapes undone. Nested
// groups "[A][B]" are named with the two names joined by '\x1d'.
using KConfigGroups = std::map<std::string, std::map<std::string, std::string>>;
KConfigGroups KConfigEntries(std::string_view text);

// Path of KDE's formats file: $XDG_CONFIG_HOME/plasma-localerc, default
// ~/.config/plasma-localerc; empty when neither variable is set.
std::string PlasmaLocalercPath();

// KDE's setting in a file written as KDE writes its configuration: LC_NUMERIC, else LANG,
// of the group [Formats]. Nothing when the file is missing, no regular file, unreadable,
// larger than a settings file can be, or names neither.
std::optional<std::string> PlasmaFormatsLocale(const std::string& path);

}  // namespace desktop_settings
