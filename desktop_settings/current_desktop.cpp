// SPDX-License-Identifier: MIT
#include "desktop_settings/current_desktop.h"

#include <utility>

#include "base/posix.h"
#include "base/strings.h"

namespace desktop_settings {

namespace {

// Whether two names are the same whatever the case of their ASCII letters.
bool SameName(std::string_view a, std::string_view b) {
  // Only a to z are folded, by hand, so the process locale has no say; other bytes must match
  // exactly.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

constexpr std::pair<std::string_view, Desktop> kNames[] = {
    {"GNOME", Desktop::Gnome}, {"KDE", Desktop::Kde},        {"LXQt", Desktop::Lxqt}, {"XFCE", Desktop::Gtk},
    {"MATE", Desktop::Gtk},    {"X-Cinnamon", Desktop::Gtk}, {"LXDE", Desktop::Gtk},  {"Unity", Desktop::Gtk},
};

}  // namespace

Desktop DesktopOf(std::string_view xdg_current_desktop) {
  // The entries form the outer loop, so their order decides and not the table's: "ubuntu:GNOME"
  // passes over "ubuntu" and returns Gnome. With the loops swapped, "KDE:GNOME" would give Gnome,
  // whose row comes first.
  for (const std::string_view entry : base::SplitList(xdg_current_desktop, ':'))
    for (const auto& [name, desktop] : kNames)
      if (SameName(entry, name)) return desktop;
  return Desktop::Other;
}

Desktop CurrentDesktop() {
  const auto list = base::NonEmptyEnv("XDG_CURRENT_DESKTOP");
  // An unset variable and an empty one both end here as Other.
  return list ? DesktopOf(*list) : Desktop::Other;
}

}  // namespace desktop_settings
