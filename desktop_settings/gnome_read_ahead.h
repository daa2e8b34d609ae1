// SPDX-License-Identifier: MIT
// GNOME's settings read ahead, off the window's path: loading GIO, its schema source, dconf's
// settings backend and the session-bus connection that dconf shares take tens of
// milliseconds, which a thread of their own spends while Qt connects to the display and
// builds the window. The readers of GNOME's region and colours (gnome_region.h,
// gnome_colours.h) wait for the thread before they read, so that whoever asks first gets
// the desktop's values as the read-ahead found them, and the watches made later report a
// change that came in between. No GLib type appears here.
#pragma once

namespace desktop_settings {

// While it lives, where the desktop is GNOME (XDG_CURRENT_DESKTOP), GNOME's colour switches and
// formats setting are read on a thread of its own, started by the constructor; elsewhere it
// does nothing. The destructor waits for the thread. One at a time, made on the
// user-interface thread after the session bus has been weighed (shell::PassOverSilentBuses:
// a bus that takes a connection and never answers would hold the thread, and whoever waits
// for it, for good).
class GnomeReadAhead {
 public:
  GnomeReadAhead();
  ~GnomeReadAhead();

  GnomeReadAhead(const GnomeReadAhead&) = delete;
  GnomeReadAhead& operator=(const GnomeReadAhead&) = delete;
};

// Waits until the read-ahead, if one runs, is done; at once where none runs, and on the
// read-ahead's own thread. The GNOME readers call it before they touch GIO.
void AwaitGnomeReadAhead();

}  // namespace desktop_settings
