// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_colours.h"

#include <utility>

#include "desktop_settings/gio_calls.h"
#include "desktop_settings/gsettings_watch.h"

namespace desktop_settings {
namespace {

constexpr const char* kSchemeKey = "color-scheme";
constexpr const char* kContrastKey = "high-contrast";

// The settings objects, made on first use and kept until the process ends; nothing where
// the schema or the key is not installed ("color-scheme" came with GNOME 42).
GSettings* SchemeSettings() {
  static GSettings* const settings =
      NewSettingsWithKey("org.gnome.desktop.interface", kSchemeKey, G_VARIANT_TYPE_STRING);
  return settings;
}

GSettings* ContrastSettings() {
  static GSettings* const settings =
      NewSettingsWithKey("org.gnome.desktop.a11y.interface", kContrastKey, G_VARIANT_TYPE_BOOLEAN);
  return settings;
}

// Only called once the object exists, so GIO is loaded.
bool ReadContrast(GSettings* settings) {
  return LoadGio()->settings_get_boolean(settings, kContrastKey) != FALSE;
}

}  // namespace

GnomeColourSetting ReadGnomeColours() {
  GnomeColourSetting out;
  if (GSettings* scheme = SchemeSettings()) out.colour_scheme = SettingsString(scheme, kSchemeKey);
  if (GSettings* contrast = ContrastSettings()) out.high_contrast = ReadContrast(contrast);
  return out;
}

GnomeColourWatch::GnomeColourWatch(const std::function<void()>& on_change)
    : scheme_(std::make_unique<GSettingsWatch>(SchemeSettings(), kSchemeKey, on_change)),
      contrast_(std::make_unique<GSettingsWatch>(ContrastSettings(), kContrastKey, on_change)) {}

GnomeColourWatch::~GnomeColourWatch() = default;

bool GnomeColourWatch::Active() const { return scheme_->Active() || contrast_->Active(); }

}  // namespace desktop_settings
