// The desktop's own regional formats setting: which locale the desktop names for numbers,
// and the notification that it changed.
//
// On GNOME this is the GSettings key "region" of org.gnome.system.locale (Settings >
// Region > Formats), read through GIO; on KDE Plasma the [Formats] group of
// $XDG_CONFIG_HOME/plasma-localerc (System Settings > Region & Language). Other desktops
// have none that the program follows. Every missing or broken part - no session bus, no
// dconf, the schema not installed, a file that is no settings file - counts as "no setting",
// silently. No GLib type appears here: GIO stays inside this unit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Desktop { Other, Gnome, Kde };

// The desktop that a value of XDG_CURRENT_DESKTOP names: a colon-separated list, of which
// the first entry that is exactly "GNOME" or "KDE" decides ("ubuntu:GNOME" is GNOME).
Desktop DesktopFromList(std::string_view xdg_current_desktop);
// DesktopFromList on the environment; Other when XDG_CURRENT_DESKTOP is unset or empty.
Desktop CurrentDesktop();

// The locale that the running desktop's formats setting names for numbers, read afresh on
// every call; nothing when the desktop has no such setting, leaves it empty ("same as the
// language") or cannot be read.
std::optional<std::string> DesktopFormatsLocale();

// GNOME's setting: the "region" key, empty or unreadable as nothing. Never aborts: the
// schema is looked up before GIO is asked for it.
std::optional<std::string> GnomeRegion();

// Path of KDE's formats file: $XDG_CONFIG_HOME/plasma-localerc, default
// ~/.config/plasma-localerc; empty when neither variable is set.
std::string PlasmaLocalercPath();

// KDE's setting in a file written as KDE writes its configuration: LC_NUMERIC, else LANG,
// of the group [Formats]. Nothing when the file is missing, no regular file, unreadable,
// larger than a settings file can be, or names neither.
std::optional<std::string> PlasmaFormatsLocale(const std::string& path);
// The same rule on the file's text.
std::optional<std::string> PlasmaFormatsLocaleFromText(std::string_view text);

// Runs `on_change` whenever GNOME's "region" key changes, for as long as it lives. The
// change arrives through GLib's default main context, which the toolkit's event loop runs
// on the user-interface thread (also inside a modal box's loop). Does nothing where the
// schema is not installed. Create and destroy it on the user-interface thread.
class GnomeRegionWatch {
 public:
  explicit GnomeRegionWatch(std::function<void()> on_change);
  ~GnomeRegionWatch();

  GnomeRegionWatch(const GnomeRegionWatch&) = delete;
  GnomeRegionWatch& operator=(const GnomeRegionWatch&) = delete;

  // Whether the key exists and the watch is connected.
  bool Active() const { return handler_ != 0; }

 private:
  static void Changed(void* settings, const char* key, void* self);

  std::function<void()> on_change_;
  unsigned long handler_ = 0;
};

// Drops what GLib and GIO would log on standard error (the "memory" settings backend's
// warning where dconf is absent, dconf's complaints about a missing runtime folder or bus):
// the program writes nothing in normal use. Only GLib's fatal errors still get through.
// Safe to call more than once; the desktop code above calls it before it uses GIO.
void DropGLibMessages();

}  // namespace platform
