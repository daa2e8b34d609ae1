#include "regional/desktop_formats.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "regional/nls.h"

namespace platform {
namespace {

constexpr const char* kGnomeSchema = "org.gnome.system.locale";
constexpr const char* kGnomeKey = "region";

GLogWriterOutput DropWriter(GLogLevelFlags level, const GLogField* fields, gsize n_fields, gpointer data) {
  // A fatal message ends the process; let it say why.
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) != 0)
    return g_log_writer_default(level, fields, n_fields, data);
  return G_LOG_WRITER_HANDLED;
}

// The calls into GIO and GObject. Both are loaded on first use, not linked: only GNOME's
// setting needs them, and loaded at start they and what they pull in (libmount, libblkid,
// libselinux, libffi) would add about a megabyte to every start on any desktop. GLib itself
// comes with the toolkit and is linked.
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
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_signal_handler_disconnect) signal_handler_disconnect;
  decltype(&g_bus_get_sync) bus_get_sync;
  decltype(&g_dbus_connection_set_exit_on_close) connection_set_exit_on_close;
};

// GIO's calls, loaded once and kept until the process ends (the settings object made
// through them lives as long); nothing when the library or one of its calls is missing,
// which counts as "no setting" like any other missing part.
const Gio* LoadGio() {
  static const std::optional<Gio> gio = []() -> std::optional<Gio> {
    void* const library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Gio calls{};
    bool complete = true;
    // GObject's calls are found through GIO, which depends on it.
    const auto bind = [&](auto& call, const char* name) {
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
    if (!complete) return std::nullopt;
    return calls;
  }();
  return gio ? &*gio : nullptr;
}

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

// KConfig's escapes in a value: \s blank, \t, \n, \r, \\ and \xNN; any other backslash stays.
std::string Unescape(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 's':
        out.push_back(' ');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'x':
        if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
          out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
          i += 2;
          break;
        }
        [[fallthrough]];
      default:
        out.push_back('\\');
        out.push_back(c);
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// The group that a header line "[A][B]" opens, as KConfig reads it: nested groups joined,
// a trailing "[$i]" (immutable) dropped; nothing for a header without its "]".
std::optional<std::string> GroupOfHeader(std::string_view line) {
  std::string group;
  bool first = true;
  std::size_t start = 1;
  for (;;) {
    const auto end = line.find(']', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view part = line.substr(start, end - start);
    if (!(part == "$i" && end + 1 == line.size())) {
      if (!first) group.push_back('\x1d');
      group += Unescape(part);
      first = false;
    }
    if (end + 1 >= line.size() || line[end + 1] != '[') break;
    start = end + 2;
  }
  return group;
}

}  // namespace

Desktop DesktopFromList(std::string_view xdg_current_desktop) {
  std::string_view rest = xdg_current_desktop;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (entry == "GNOME") return Desktop::Gnome;
    if (entry == "KDE") return Desktop::Kde;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return Desktop::Other;
}

Desktop CurrentDesktop() {
  const auto list = NonEmptyEnv("XDG_CURRENT_DESKTOP");
  return list ? DesktopFromList(*list) : Desktop::Other;
}

std::optional<std::string> DesktopFormatsLocale() {
  switch (CurrentDesktop()) {
    case Desktop::Gnome:
      return GnomeRegion();
    case Desktop::Kde:
      return PlasmaFormatsLocale(PlasmaLocalercPath());
    case Desktop::Other:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> GnomeRegion() {
  GSettings* settings = RegionSettings();
  if (settings == nullptr) return std::nullopt;
  std::string region = ReadRegion(settings);
  // Empty: the formats follow the language, which the next source names.
  if (region.empty()) return std::nullopt;
  return region;
}

std::string PlasmaLocalercPath() { return UserConfigFile("plasma-localerc"); }

std::optional<std::string> PlasmaFormatsLocale(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const auto file = ReadSettingsFile(path);
  // KDE's file is a few lines: one beyond the read limit is something else.
  if (!file || !file->complete) return std::nullopt;
  return PlasmaFormatsLocaleFromText(file->text);
}

std::optional<std::string> PlasmaFormatsLocaleFromText(std::string_view text) {
  // The entries of [Formats] as KConfig reads them: lines trimmed, "#" comments, a later
  // entry replacing an earlier one, "[$d]" deleting it, localised variants ("KEY[de]")
  // and entries of other groups left aside.
  std::map<std::string, std::string> formats;
  bool in_formats = false;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = Trim(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A broken header leaves the group as it was, as in KConfig.
      if (const auto group = GroupOfHeader(line)) in_formats = *group == "Formats";
      continue;
    }
    if (!in_formats) continue;
    // "KEY[$d]" needs no "=".
    const auto eq = line.find('=');
    std::string_view key = Trim(line.substr(0, eq));
    const std::string value =
        eq == std::string_view::npos ? std::string() : Unescape(Trim(line.substr(eq + 1)));
    bool localised = false;
    bool deleted = false;
    bool broken = false;
    while (!key.empty() && key.back() == ']') {
      const auto open = key.rfind('[');
      if (open == std::string_view::npos) {
        broken = true;
        break;
      }
      const std::string_view option = key.substr(open + 1, key.size() - open - 2);
      if (!option.empty() && option.front() == '$')
        deleted = deleted || option.find('d') != std::string_view::npos;
      else
        localised = true;
      key = Trim(key.substr(0, open));
    }
    if (broken || localised || key.empty() || (eq == std::string_view::npos && !deleted)) continue;
    const std::string name = Unescape(key);
    if (deleted)
      formats.erase(name);
    else
      formats[name] = value;
  }
  for (const char* key : {"LC_NUMERIC", "LANG"}) {
    const auto it = formats.find(key);
    // A value with a NUL byte names no locale that the system could open.
    if (it != formats.end() && !it->second.empty() && it->second.find('\0') == std::string::npos)
      return it->second;
  }
  return std::nullopt;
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
  } catch (...) {
  }
}

void DropGLibMessages() {
  static std::once_flag once;
  // GLib takes one writer per process; the program's is this one.
  std::call_once(once, [] { g_log_set_writer_func(DropWriter, nullptr, nullptr); });
}

}  // namespace platform
