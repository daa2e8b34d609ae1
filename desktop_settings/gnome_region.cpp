// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_region.h"

#include <utility>

#include "desktop_settings/gio_calls.h"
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

}  // namespace

std::optional<std::string> GnomeRegion() {
  GSettings* settings = RegionSettings();
  if (settings == nullptr) return std::nullopt;
  std::string region = SettingsString(settings, kGnomeKey);
  // Empty: the formats follow the language, which the next source names.
  if (region.empty()) return std::nullopt;
  return region;
}

GnomeRegionWatch::GnomeRegionWatch(std::function<void()> on_change)
    : watch_(std::make_unique<GSettingsWatch>(RegionSettings(), kGnomeKey, std::move(on_change))) {}

GnomeRegionWatch::~GnomeRegionWatch() = default;

bool GnomeRegionWatch::Active() const { return watch_->Active(); }

}  // namespace desktop_settings
