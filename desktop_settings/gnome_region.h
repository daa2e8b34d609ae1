// SPDX-License-Identifier: MIT
// GNOME's formats setting: the GSettings key "region" of org.gnome.system.locale
// (Settings > Region > Formats), read through GIO, and its watch. Every missing or broken
// part - no session bus, no dconf, the schema not installed - counts as "no setting",
// silently. No GLib type appears here: GIO stays inside the GNOME units of this folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace desktop_settings {

class GSettingsWatch;

// GNOME's setting: the "region" key, empty or unreadable as nothing. Never aborts: the
// schema is looked up before GIO is asked for it. Waits for the read-ahead (gnome_read_ahead.h)
// if one runs.
std::optional<std::string> GnomeRegion();

// Runs `on_change` whenever GNOME's "region" key changes, for as long as it lives, and once
// at once when the key holds another value than at its last read (GnomeRegion, the
// read-ahead's among them): a change between the read at start and the watch is not lost. The
// change arrives through GLib's default main context, which Qt's event loop runs
// on the user-interface thread (also inside a modal box's loop). Does nothing where the
// schema is not installed. Create and destroy it on the user-interface thread.
class GnomeRegionWatch {
 public:
  explicit GnomeRegionWatch(const std::function<void()>& on_change);
  ~GnomeRegionWatch();

  GnomeRegionWatch(const GnomeRegionWatch&) = delete;
  GnomeRegionWatch& operator=(const GnomeRegionWatch&) = delete;

  // Whether the key exists and the watch is connected.
  bool Active() const;

 private:
  std::unique_ptr<GSettingsWatch> watch_;
};

}  // namespace desktop_settings
