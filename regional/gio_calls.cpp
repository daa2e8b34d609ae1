/*
 * Resolves GIO's functions at run time into one table of pointers, so that the program also starts
 * where the library is not installed. The first LoadGio call does the work inside a static
 * initialiser, which C++ runs once even when several threads arrive together. Each later call
 * returns the same pointer, or the same null after a failure.
 */
#include "regional/gio_calls.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace platform {

const Gio* LoadGio() {
  static const std::optional<Gio> gio = []() -> std::optional<Gio> {
    void* const library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Gio calls{};
    bool complete = true;
    // GObject's calls are found through GIO, which depends on it.
    const auto bind = [&](auto& call, const char* name) {
      // `call` is a reference to a field of the table, and a cast to a function pointer needs the
      // type without it.
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
      complete = complete && call != nullptr;
    };
    bind(calls.schema_source_get_default, "g_settings_schema_source_get_default");
    bind(calls.schema_source_lookup, "g_settings_schema_source_lookup");
    bind(calls.schema_has_key, "g_settings_schema_has_key");
    bind(calls.schema_get_key, "g_settings_schema_get_key");
    bind(calls.schema_key_get_value_type, "g_settings_schema_key_get_value_type");
    bind(calls.schema_key_unref, "g_settings_schema_key_unref");
    bind(calls.schema_unref, "g_settings_schema_unref");
    bind(calls.settings_new_full, "g_settings_new_full");
    bind(calls.settings_get_string, "g_settings_get_string");
    bind(calls.signal_connect_data, "g_signal_connect_data");
    bind(calls.signal_handler_disconnect, "g_signal_handler_disconnect");
    bind(calls.bus_get_sync, "g_bus_get_sync");
    bind(calls.connection_set_exit_on_close, "g_dbus_connection_set_exit_on_close");
    // All or nothing: one null test covers each field.
    if (!complete) return std::nullopt;
    return calls;
  }();
  return gio ? &*gio : nullptr;
}

}  // namespace platform
