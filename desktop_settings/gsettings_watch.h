// SPDX-License-Identifier: MIT
// The watch of one GSettings key, over the GIO calls of gio_calls.h: it connects to the
// settings object's "changed::KEY" signal and calls back on every change of the key, for as
// long as it lives. The change arrives through GLib's default main context, which Qt's event
// loop runs on the user-interface thread (also inside a modal box's loop): create and
// destroy the watch on that thread. Only the GNOME units include this header: no GLib type
// leaves this folder.
#pragma once

#include <functional>

#include "desktop_settings/gio_calls.h"

namespace desktop_settings {

class GSettingsWatch {
 public:
  // Watches `key` of `settings`, a settings object made by NewSettingsWithKey that outlives
  // the watch; does nothing where `settings` is null (GIO, the schema or the key is missing).
  GSettingsWatch(GSettings* settings, const char* key, std::function<void()> on_change);
  ~GSettingsWatch();

  GSettingsWatch(const GSettingsWatch&) = delete;
  GSettingsWatch& operator=(const GSettingsWatch&) = delete;

  // Whether the key exists and the watch is connected.
  bool Active() const { return handler_ != 0; }

 private:
  static void Changed(GSettings* settings, const gchar* key, gpointer self);

  GSettings* settings_;
  std::function<void()> on_change_;
  gulong handler_ = 0;
};

}  // namespace desktop_settings
