#include "regional/gnome_region.h"

#include <utility>

#include "regional/gio_calls.h"
#include "regional/glib_log.h"

namespace platform {
namespace {

constexpr const char* kGnomeSchema = "org.gnome.system.locale";
constexpr const char* kGnomeKey = "region";

// GIO's shared session-bus connection, which dconf's settings backend uses too, by default
// ends the whole process with SIGTERM when the bus goes away: a crashed or restarted
// session bus would take the window and its unsaved entry with it. The program takes that
// connection first and switches the default off; losing the bus then only means that
// GNOME's setting is no longer followed live, as when there never was a bus. The
// connection is kept for the life of the process, so that dconf gets this one and not a
// new one with the default. Without a bus there is nothing to do.
void KeepProcessOnBusLoss(const Gio& gio) {
  GError* error = nullptr;
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return;
  }
  gio.connection_set_exit_on_close(bus, FALSE);
}

// The one settings object of GNOME's formats setting, made on first use and kept until the
// process ends; nothing when GIO, the schema or its key is not installed. GIO would abort
// the process on an unknown schema or key, so both are looked up first.
GSettings* RegionSettings() {
  static GSettings* const settings = []() -> GSettings* {
    DropGLibMessages();
    const Gio* const gio = LoadGio();
    if (gio == nullptr) return nullptr;
    GSettingsSchemaSource* source = gio->schema_source_get_default();  // not ours to free
    if (source == nullptr) return nullptr;
    GSettingsSchema* schema = gio->schema_source_lookup(source, kGnomeSchema, TRUE);
    if (schema == nullptr) return nullptr;
    GSettings* made = nullptr;
    KeepProcessOnBusLoss(*gio);
    if (gio->schema_has_key(schema, kGnomeKey) != FALSE) {
      GSettingsSchemaKey* key = gio->schema_get_key(schema, kGnomeKey);
      if (g_variant_type_equal(gio->schema_key_get_value_type(key), G_VARIANT_TYPE_STRING) != FALSE)
        made = gio->settings_new_full(schema, nullptr, nullptr);
      gio->schema_key_unref(key);
    }
    gio->schema_unref(schema);
    return made;
  }();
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

}  // namespace platform
