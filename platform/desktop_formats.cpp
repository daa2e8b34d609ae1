#include "platform/desktop_formats.h"

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/nls.h"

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

// The one settings object of GNOME's formats setting, made on first use and kept until the
// process ends; nothing when the schema or its key is not installed. GIO would abort the
// process on an unknown schema or key, so both are looked up first.
GSettings* RegionSettings() {
  static GSettings* const settings = []() -> GSettings* {
    DropGLibMessages();
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // not ours to free
    if (source == nullptr) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeSchema, TRUE);
    if (schema == nullptr) return nullptr;
    GSettings* made = nullptr;
    if (g_settings_schema_has_key(schema, kGnomeKey) != FALSE) {
      GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kGnomeKey);
      if (g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING) != FALSE)
        made = g_settings_new_full(schema, nullptr, nullptr);
      g_settings_schema_key_unref(key);
    }
    g_settings_schema_unref(schema);
    return made;
  }();
  return settings;
}

std::string ReadRegion(GSettings* settings) {
  gchar* value = g_settings_get_string(settings, kGnomeKey);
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
  handler_ = g_signal_connect(settings, "changed::region", G_CALLBACK(&GnomeRegionWatch::Changed), this);
  // GSettings promises the signal only for a key read since a handler was connected.
  ReadRegion(settings);
}

GnomeRegionWatch::~GnomeRegionWatch() {
  if (handler_ != 0) g_signal_handler_disconnect(RegionSettings(), handler_);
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
