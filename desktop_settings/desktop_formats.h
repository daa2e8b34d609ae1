// SPDX-License-Identifier: MIT
// The desktop's own regional formats setting: which locale the running desktop names for
// numbers. On GNOME that is its region (gnome_region.h), on KDE Plasma its formats file
// (kde_formats.h); other desktops have none that the program follows. Every missing or
// broken part counts as "no setting", silently.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace desktop_settings {

// The locale that the running desktop's formats setting names for numbers, read afresh on
// every call; nothing when the desktop has no such setting, leaves it empty ("same as the
// language") or cannot be read.
std::optional<std::string> DesktopFormatsLocale();

}  // namespace desktop_settings
