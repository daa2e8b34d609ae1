// SPDX-License-Identifier: MIT
// The calls into GIO and GObject that GNOME's settings need (gnome_region.cpp,
// gnome_colours.cpp, gsettings_watch.cpp), loaded on first use, not linked: only GNOME's
// settings need them, and loaded at start they and what they pull in (libmount, libblkid,
// libselinux, libffi) would add about a megabyte to every start on any desktop. GLib itself
// comes with Qt and is linked. Only the GNOME units include this header: no GLib type
// leaves this folder.
#pragma once

#include <gio/gio.h>

#include <string>

namespace desktop_settings {

struct Gio {
  decltype(&g_settings_schema_source_get_default) schema_source_get_default;
  decltype(&g_settings_schema_source_lookup) schema_source_lookup;
  decltype(&g_settings_schema_has_key) schema_has_key;
  decltype(&g_settings_schema_get_key) schema_get_key;
  decltype(&g_settings_schema_key_get_value_type) schema_key_get_value_type;
  decltype(&g_settings_schema_key_unref) schema_key_unref;
  decltype(&g_settings_schema_unref) schema_unref;
  decltype(&g_settings_new_full) settings_new_full;
  decltype(&g_settings_get_string) settings_get_string;
  decltype(&g_settings_get_boolean) settings_get_boolean;
  decltype(&g_settings_get_value) settings_get_value;
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_signal_handler_disconnect) signal_handler_disconnect;
  decltype(&g_bus_get_sync) bus_get_sync;
  decltype(&g_dbus_connection_set_exit_on_close) connection_set_exit_on_close;
};

// GIO's calls, loaded once and kept until the process ends (the settings object made
// through them lives as long); nothing when the library or one of its calls is missing,
// which counts as "no setting" like any other missing part.
const Gio* LoadGio();

// A settings object of the schema `schema_id`, for as long as the caller keeps it; nothing
// when GIO, the schema or its key `key` of the value type `type` is not installed. GIO would
// abort the process on an unknown schema or key, so both are looked up first. Before the
// first object is made, the session bus is kept from ending the process when it goes away.
GSettings* NewSettingsWithKey(const char* schema_id, const char* key, const GVariantType* type);

// The value of the string key `key` of a settings object made by NewSettingsWithKey (so GIO
// is loaded); an enumeration's value reads as its nick.
std::string SettingsString(GSettings* settings, const char* key);

}  // namespace desktop_settings
