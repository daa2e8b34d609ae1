// SPDX-License-Identifier: MIT
#include "desktop_settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/posix.h"
#include "base/strings.h"

namespace desktop_settings {

std::string UserConfigFile(const char* name) {
  if (auto xdg = base::NonEmptyEnv("XDG_CONFIG_HOME")) return *xdg + "/" + name;
  if (auto home = base::NonEmptyEnv("HOME")) return *home + "/.config/" + name;
  return {};
}

std::optional<SettingsFileText> ReadSettingsFile(const std::string& path) {
  const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  struct stat st = {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  constexpr std::size_t kLimit = std::size_t{64} * 1024;
  SettingsFileText out;
  // One byte beyond the limit tells whether there is more.
  out.text.resize(kLimit + 1);
  std::size_t got = 0;
  bool failed = false;
  while (got < out.text.size()) {
    const ssize_t n =
        base::RetryOnEintr([&] { return read(fd.get(), out.text.data() + got, out.text.size() - got); });
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (failed) return std::nullopt;
  out.complete = got <= kLimit;
  out.text.resize(std::min(got, kLimit));
  return out;
}

std::vector<SettingsLine> SettingsLines(std::string_view text) {
  std::vector<SettingsLine> lines;
  for (const std::string_view raw : base::SplitList(text, '\n')) {
    const std::string_view line = base::Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    SettingsLine out{line, base::Trim(line.substr(0, eq)), std::nullopt};
    if (eq != std::string_view::npos) out.value = base::Trim(line.substr(eq + 1));
    lines.push_back(out);
  }
  return lines;
}

std::optional<std::string> NumbersLocaleOf(const std::map<std::string, std::string>& entries) {
  for (const char* key : {"LC_NUMERIC", "LANG"}) {
    const auto it = entries.find(key);
    if (it != entries.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

}  // namespace desktop_settings
