// SPDX-License-Identifier: MIT
// GLib's log, silenced: the program writes nothing on standard error in normal use.
#pragma once

namespace desktop_settings {

// Drops what GLib and GIO would log on standard error (the "memory" settings backend's
// warning where dconf is absent, dconf's complaints about a missing runtime folder or bus).
// Only GLib's fatal errors still get through. Safe to call more than once; the GNOME code
// (gio_calls.h) calls it before it makes a settings object.
void DropGLibMessages();

}  // namespace desktop_settings
