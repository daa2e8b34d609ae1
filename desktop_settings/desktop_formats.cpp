// SPDX-License-Identifier: MIT
#include "desktop_settings/desktop_formats.h"

#include "base/posix.h"
#include "base/strings.h"
#include "desktop_settings/gnome_region.h"
#include "desktop_settings/kde_formats.h"

namespace desktop_settings {

namespace {

// The desktop that a value of XDG_CURRENT_DESKTOP names: a colon-separated list, of which
// the first entry that is exactly "GNOME" or "KDE" decides ("ubuntu:GNOME" is GNOME).
Desktop DesktopFromList(std::string_view xdg_current_desktop) {
  for (const std::string_view entry : base::SplitList(xdg_current_desktop, ':')) {
    if (entry == "GNOME") return Desktop::Gnome;
    if (entry == "KDE") return Desktop::Kde;
  }
  return Desktop::Other;
}

}  // namespace

Desktop CurrentDesktop() {
  const auto list = base::NonEmptyEnv("XDG_CURRENT_DESKTOP");
  return list ? DesktopFromList(*list) : Desktop::Other;
}

std::optional<std::string> DesktopFormatsLocale() {
  switch (CurrentDesktop()) {
    case Desktop::Gnome:
      return GnomeRegion();
    case Desktop::Kde:
      return PlasmaFormatsLocale(PlasmaLocalercPath());
    case Desktop::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace desktop_settings
