// SPDX-License-Identifier: MIT
#include "desktop_settings/gsettings_watch.h"

#include <string>
#include <utility>

namespace desktop_settings {

GSettingsWatch::GSettingsWatch(GSettings* settings, const char* key, std::function<void()> on_change)
    : settings_(settings), on_change_(std::move(on_change)) {
  if (settings_ == nullptr) return;
  // The settings object was made through GIO's calls, so they are loaded.
  const Gio* const gio = LoadGio();
  const std::string signal = std::string("changed::") + key;
  handler_ = gio->signal_connect_data(settings_, signal.c_str(), G_CALLBACK(&GSettingsWatch::Changed), this,
                                      nullptr, GConnectFlags{});
  // GSettings promises the signal only for a key read since a handler was connected.
  g_variant_unref(gio->settings_get_value(settings_, key));
}

GSettingsWatch::~GSettingsWatch() {
  if (handler_ != 0) LoadGio()->signal_handler_disconnect(settings_, handler_);
}

void GSettingsWatch::Changed(GSettings*, const gchar*, gpointer self) {
  // Called from GLib's C code: nothing may unwind through it.
  try {
    auto* watch = static_cast<GSettingsWatch*>(self);
    if (watch->on_change_) watch->on_change_();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may unwind through GLib's C code
  }
}

}  // namespace desktop_settings
