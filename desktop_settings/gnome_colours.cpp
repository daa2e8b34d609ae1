// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_colours.h"

#include <mutex>
#include <optional>
#include <utility>

#include "desktop_settings/gio_calls.h"
#include "desktop_settings/gnome_read_ahead.h"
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

GnomeColourSetting ReadNow() {
  GnomeColourSetting out;
  if (GSettings* scheme = SchemeSettings()) out.colour_scheme = SettingsString(scheme, kSchemeKey);
  if (GSettings* contrast = ContrastSettings()) out.high_contrast = ReadContrast(contrast);
  return out;
}

// Both keys as last read, which a watch made later compares with: nothing before the first
// read. The read-ahead thread writes them, the user-interface thread reads them.
std::mutex g_seen_mutex;
std::optional<GnomeColourSetting> g_seen;

std::optional<GnomeColourSetting> SeenColours() {
  const std::lock_guard lock(g_seen_mutex);
  return g_seen;
}

}  // namespace

GnomeColourSetting ReadGnomeColours() {
  AwaitGnomeReadAhead();
  GnomeColourSetting out = ReadNow();
  const std::lock_guard lock(g_seen_mutex);
  g_seen = out;
  return out;
}

GnomeColourWatch::GnomeColourWatch(const std::function<void()>& on_change) {
  AwaitGnomeReadAhead();
  const std::optional<GnomeColourSetting> seen = SeenColours();
  scheme_ = std::make_unique<GSettingsWatch>(SchemeSettings(), kSchemeKey, on_change);
  contrast_ = std::make_unique<GSettingsWatch>(ContrastSettings(), kContrastKey, on_change);
  // GSettings signals no change that came before the handlers: one since the last read (the
  // window's palette at start) is found by comparing.
  if (!Active() || !seen) return;
  const GnomeColourSetting now = ReadNow();
  if (now.colour_scheme != seen->colour_scheme || now.high_contrast != seen->high_contrast) on_change();
}

GnomeColourWatch::~GnomeColourWatch() = default;

bool GnomeColourWatch::Active() const { return scheme_->Active() || contrast_->Active(); }

}  // namespace desktop_settings
