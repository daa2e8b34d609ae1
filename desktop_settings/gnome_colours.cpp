// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_colours.h"

#include <utility>

#include "desktop_settings/gio_calls.h"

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

// Only called once the object exists, so GIO is loaded. An enumeration's value reads as its
// nick.
std::string ReadScheme(GSettings* settings) {
  gchar* value = LoadGio()->settings_get_string(settings, kSchemeKey);
  std::string out = value != nullptr ? value : "";
  g_free(value);
  return out;
}

bool ReadContrast(GSettings* settings) {
  return LoadGio()->settings_get_boolean(settings, kContrastKey) != FALSE;
}

}  // namespace

GnomeColourSetting ReadGnomeColours() {
  GnomeColourSetting out;
  if (GSettings* scheme = SchemeSettings()) out.colour_scheme = ReadScheme(scheme);
  if (GSettings* contrast = ContrastSettings()) out.high_contrast = ReadContrast(contrast);
  return out;
}

GnomeColourWatch::GnomeColourWatch(std::function<void()> on_change) : on_change_(std::move(on_change)) {
  const auto connect = [this](GSettings* settings, const char* signal) -> unsigned long {
    if (settings == nullptr) return 0;
    return LoadGio()->signal_connect_data(settings, signal, G_CALLBACK(&GnomeColourWatch::Changed), this,
                                          nullptr, GConnectFlags{});
  };
  scheme_handler_ = connect(SchemeSettings(), "changed::color-scheme");
  contrast_handler_ = connect(ContrastSettings(), "changed::high-contrast");
  // GSettings promises the signal only for a key read since a handler was connected.
  ReadGnomeColours();
}

GnomeColourWatch::~GnomeColourWatch() {
  if (scheme_handler_ != 0) LoadGio()->signal_handler_disconnect(SchemeSettings(), scheme_handler_);
  if (contrast_handler_ != 0) LoadGio()->signal_handler_disconnect(ContrastSettings(), contrast_handler_);
}

void GnomeColourWatch::Changed(void*, const char*, void* self) {
  // Called from GLib's C code: nothing may unwind through it.
  try {
    auto* watch = static_cast<GnomeColourWatch*>(self);
    if (watch->on_change_) watch->on_change_();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may unwind through GLib's C code
  }
}

}  // namespace desktop_settings
