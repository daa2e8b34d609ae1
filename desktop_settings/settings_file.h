// SPDX-License-Identifier: MIT
// The user's small settings files, read one way whichever program wrote them: where they
// live, their text read without blocking, their KEY=value lines, and the choice of the
// locale for numbers among their keys. locale.conf (nls.h) and KDE's plasma-localerc
// (kde_formats.h) are both read through here, each adding its own syntax on top.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop_settings {

// Path of a file in the user's configuration folder: $XDG_CONFIG_HOME/<name>, else
// ~/.config/<name>; empty when neither variable is set.
std::string UserConfigFile(const char* name);

// The text of a small settings file, read without blocking: nothing when it cannot be
// opened or is no regular file (a FIFO or a device in its place must not stop the window).
// At most 64 KiB are read; `complete` tells whether that was the whole file.
//
// A file system that does not answer (an NFS home whose server is gone, a hung FUSE mount)
// holds no caller for long either: the file is read on a worker thread, and the caller
// waits about a second for it at most. When no answer came in that time, the file's last
// answer stands (nothing when it never had one); the read that hangs is left to its worker,
// and the file is not read again until it has answered: at most one read a file hangs, and
// another file of the same folder is then waited for only briefly.
struct SettingsFileText {
  std::string text;
  bool complete = false;
  friend bool operator==(const SettingsFileText&, const SettingsFileText&) = default;
};
std::optional<SettingsFileText> ReadSettingsFile(const std::string& path);

// One line of a settings file that holds something: trimmed, neither empty nor a comment
// (a line starting with "#").
struct SettingsLine {
  std::string_view text;                  // the whole line
  std::string_view key;                   // before the first "=", trimmed; the whole line without one
  std::optional<std::string_view> value;  // after the first "=", trimmed; none without one
};
// The lines of `text` (split at LF) that hold something, in order; they point into `text`.
std::vector<SettingsLine> SettingsLines(std::string_view text);

// The locale that a file's entries name for numbers: LC_NUMERIC, else LANG, the first of
// them that is set and not empty; nothing when neither is.
std::optional<std::string> NumbersLocaleOf(const std::map<std::string, std::string>& entries);

}  // namespace desktop_settings
