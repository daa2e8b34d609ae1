// SPDX-License-Identifier: MIT
#include "desktop_settings/gio_calls.h"

#include "base/runtime_library.h"
#include "desktop_settings/glib_log.h"

#include <optional>

namespace desktop_settings {

namespace {

// GIO's shared session-bus connection, which dconf's settings backend uses too, by default
// ends the whole process with SIGTERM when the bus goes away: a crashed or restarted
// session bus would take the window and its unsaved entry with it. The program takes that
// connection first and switches the default off; losing the bus then only means that
// GNOME's settings are no longer followed live, as when there never was a bus. The
// connection is kept for the life of the process, so that dconf gets this one and not a
// new one with the default. Without a bus there is nothing to do.
void KeepProcessOnBusLoss(const Gio& gio) {
  static const bool done = [&gio] {
    GError* error = nullptr;
    GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
      g_clear_error(&error);
      return true;
    }
    gio.connection_set_exit_on_close(bus, FALSE);
    return true;
  }();
  static_cast<void>(done);
}

}  // namespace

const Gio* LoadGio() {
  static const std::optional<Gio> gio = []() -> std::optional<Gio> {
    // GObject's calls are found through GIO, which depends on it.
    static base::RuntimeLibrary library("libgio-2.0.so.0");
    Gio calls{};
    library.Bind(calls.schema_source_get_default, "g_settings_schema_source_get_default");
    library.Bind(calls.schema_source_lookup, "g_settings_schema_source_lookup");
    library.Bind(calls.schema_has_key, "g_settings_schema_has_key");
    library.Bind(calls.schema_get_key, "g_settings_schema_get_key");
    library.Bind(calls.schema_key_get_value_type, "g_settings_schema_key_get_value_type");
    library.Bind(calls.schema_key_unref, "g_settings_schema_key_unref");
    library.Bind(calls.schema_unref, "g_settings_schema_unref");
    library.Bind(calls.settings_new_full, "g_settings_new_full");
    library.Bind(calls.settings_get_string, "g_settings_get_string");
    library.Bind(calls.settings_get_boolean, "g_settings_get_boolean");
    library.Bind(calls.settings_get_value, "g_settings_get_value");
    library.Bind(calls.signal_connect_data, "g_signal_connect_data");
    library.Bind(calls.signal_handler_disconnect, "g_signal_handler_disconnect");
    library.Bind(calls.bus_get_sync, "g_bus_get_sync");
    library.Bind(calls.connection_set_exit_on_close, "g_dbus_connection_set_exit_on_close");
    if (!library.Complete()) return std::nullopt;
    return calls;
  }();
  return gio ? &*gio : nullptr;
}

GSettings* NewSettingsWithKey(const char* schema_id, const char* key, const GVariantType* type) {
  DropGLibMessages();
  const Gio* const gio = LoadGio();
  if (gio == nullptr) return nullptr;
  GSettingsSchemaSource* source = gio->schema_source_get_default();  // not ours to free
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = gio->schema_source_lookup(source, schema_id, TRUE);
  if (schema == nullptr) return nullptr;
  GSettings* made = nullptr;
  KeepProcessOnBusLoss(*gio);
  if (gio->schema_has_key(schema, key) != FALSE) {
    GSettingsSchemaKey* schema_key = gio->schema_get_key(schema, key);
    if (g_variant_type_equal(gio->schema_key_get_value_type(schema_key), type) != FALSE)
      made = gio->settings_new_full(schema, nullptr, nullptr);
    gio->schema_key_unref(schema_key);
  }
  gio->schema_unref(schema);
  return made;
}

std::string SettingsString(GSettings* settings, const char* key) {
  gchar* value = LoadGio()->settings_get_string(settings, key);
  std::string out = value != nullptr ? value : "";
  g_free(value);
  return out;
}

}  // namespace desktop_settings
