// SPDX-License-Identifier: MIT
#include "desktop_settings/desktop_formats.h"

#include "desktop_settings/current_desktop.h"
#include "desktop_settings/gnome_region.h"
#include "desktop_settings/kde_formats.h"

namespace desktop_settings {

// The chosen reader's result is passed on unchanged, so a caller cannot tell a desktop without a
// formats setting from one whose setting is missing: both give nullopt.
std::optional<std::string> DesktopFormatsLocale() {
  switch (CurrentDesktop()) {
    case Desktop::Gnome:
      return GnomeRegion();
    case Desktop::Kde:
      return PlasmaFormatsLocale(PlasmaLocalercPath());
    case Desktop::Lxqt:
    case Desktop::Gtk:
    case Desktop::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace desktop_settings
