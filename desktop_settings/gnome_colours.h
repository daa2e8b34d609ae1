// SPDX-License-Identifier: MIT
// GNOME's colour switches: the GSettings keys "color-scheme" of org.gnome.desktop.interface
// (Settings > Appearance, light or dark) and "high-contrast" of
// org.gnome.desktop.a11y.interface (Settings > Accessibility), read through GIO, and their
// watch. Every missing part - no session bus, no dconf, a schema or key not installed -
// reads as the default, silently. No GLib type appears here.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace desktop_settings {

class GSettingsWatch;

struct GnomeColourSetting {
  std::string colour_scheme = "default";
  bool high_contrast = false;
};

// Both keys, read afresh. Never aborts: each schema is looked up before GIO is asked for it.
// Waits for the read-ahead (gnome_read_ahead.h) if one runs.
GnomeColourSetting ReadGnomeColours();

// Runs `on_change` whenever either key changes, for as long as it lives, and once at once when
// they hold other values than at their last read (ReadGnomeColours): a change between the
// read for the first palette and the watch is not lost. The change arrives
// through GLib's default main context, which Qt's event loop runs on the
// user-interface thread. Create and destroy it on that thread.
class GnomeColourWatch {
 public:
  explicit GnomeColourWatch(const std::function<void()>& on_change);
  ~GnomeColourWatch();

  GnomeColourWatch(const GnomeColourWatch&) = delete;
  GnomeColourWatch& operator=(const GnomeColourWatch&) = delete;

  // Whether at least one of the keys exists and is watched.
  bool Active() const;

 private:
  std::unique_ptr<GSettingsWatch> scheme_;
  std::unique_ptr<GSettingsWatch> contrast_;
};

}  // namespace desktop_settings
