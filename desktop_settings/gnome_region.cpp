// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_region.h"

#include <mutex>

#include "desktop_settings/gio_calls.h"
#include "desktop_settings/gnome_read_ahead.h"
#include "desktop_settings/gsettings_watch.h"

namespace desktop_settings {
namespace {

constexpr const char* kGnomeSchema = "org.gnome.system.locale";
constexpr const char* kGnomeKey = "region";

// The one settings object of GNOME's formats setting, made on first use and kept until the
// process ends; nothing when GIO, the schema or its key is not installed.
GSettings* RegionSettings() {
  static GSettings* const settings = NewSettingsWithKey(kGnomeSchema, kGnomeKey, G_VARIANT_TYPE_STRING);
  return settings;
}

// The key's value as last read, which a watch made later compares with: nothing before the
// first read. The read-ahead thread writes it, the user-interface thread reads it.
std::mutex g_seen_mutex;
std::optional<std::string> g_seen;

std::string ReadRegion(GSettings* settings) {
  std::string region = SettingsString(settings, kGnomeKey);
  const std::lock_guard lock(g_seen_mutex);
  g_seen = region;
  return region;
}

std::optional<std::string> SeenRegion() {
  const std::lock_guard lock(g_seen_mutex);
  return g_seen;
}

}  // namespace

std::optional<std::string> GnomeRegion() {
  AwaitGnomeReadAhead();
  GSettings* settings = RegionSettings();
  if (settings == nullptr) return std::nullopt;
  std::string region = ReadRegion(settings);
  // Empty: the formats follow the language, which the next source names.
  if (region.empty()) return std::nullopt;
  return region;
}

GnomeRegionWatch::GnomeRegionWatch(const std::function<void()>& on_change) {
  AwaitGnomeReadAhead();
  const std::optional<std::string> seen = SeenRegion();
  watch_ = std::make_unique<GSettingsWatch>(RegionSettings(), kGnomeKey, on_change);
  // GSettings signals no change that came before the handler: one since the last read (the
  // read-ahead's at start) is found by comparing.
  if (watch_->Active() && seen && SettingsString(RegionSettings(), kGnomeKey) != *seen) on_change();
}

GnomeRegionWatch::~GnomeRegionWatch() = default;

bool GnomeRegionWatch::Active() const { return watch_->Active(); }

}  // namespace desktop_settings
