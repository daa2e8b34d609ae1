// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_region.h"

#include <utility>

#include "desktop_settings/gio_calls.h"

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

// Only called once RegionSettings has made its object, so GIO is loaded.
std::string ReadRegion(GSettings* settings) {
  gchar* value = LoadGio()->settings_get_string(settings, kGnomeKey);
  std::string out = value != nullptr ? value : "";
  g_free(value);
  return out;
}

}  // namespace

std::optional<std::string> GnomeRegion() {
  GSettings* settings = RegionSettings();
  if (settings == nullptr) return std::nullopt;
  std::string region = ReadRegion(settings);
  // Empty: the formats follow the language, which the next source names.
  if (region.empty()) return std::nullopt;
  return region;
}

GnomeRegionWatch::GnomeRegionWatch(std::function<void()> on_change) : on_change_(std::move(on_change)) {
  GSettings* settings = RegionSettings();
  if (settings == nullptr) return;
  handler_ = LoadGio()->signal_connect_data(
      settings, "changed::region", G_CALLBACK(&GnomeRegionWatch::Changed), this, nullptr, GConnectFlags{});
  // GSettings promises the signal only for a key read since a handler was connected.
  ReadRegion(settings);
}

GnomeRegionWatch::~GnomeRegionWatch() {
  if (handler_ != 0) LoadGio()->signal_handler_disconnect(RegionSettings(), handler_);
}

void GnomeRegionWatch::Changed(void*, const char*, void* self) {
  // Called from GLib's C code: nothing may unwind through it.
  try {
    auto* watch = static_cast<GnomeRegionWatch*>(self);
    if (watch->on_change_) watch->on_change_();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may unwind through GLib's C code
  }
}

}  // namespace desktop_settings
