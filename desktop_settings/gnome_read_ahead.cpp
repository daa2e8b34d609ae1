// SPDX-License-Identifier: MIT
#include "desktop_settings/gnome_read_ahead.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "desktop_settings/current_desktop.h"
#include "desktop_settings/gnome_colours.h"
#include "desktop_settings/gnome_region.h"

namespace desktop_settings {
namespace {

std::mutex g_mutex;
std::thread g_thread;  // the read-ahead, until it is waited for
thread_local bool t_reading_ahead = false;

void ReadAhead() {
  t_reading_ahead = true;
  // Nothing may leave a thread's function; a read that fails is made again when asked.
  try {
    // The colours first: the window's palette waits for them.
    static_cast<void>(ReadGnomeColours());
    static_cast<void>(GnomeRegion());
  } catch (...) {  // NOLINT(bugprone-empty-catch): the next reader reads again
  }
}

}  // namespace

GnomeReadAhead::GnomeReadAhead() {
  if (CurrentDesktop() != Desktop::Gnome) return;
  const std::lock_guard lock(g_mutex);
  if (g_thread.joinable()) return;
  try {
    g_thread = std::thread(ReadAhead);
  } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): no thread, read when asked
  }
}

GnomeReadAhead::~GnomeReadAhead() { AwaitGnomeReadAhead(); }

void AwaitGnomeReadAhead() {
  if (t_reading_ahead) return;
  const std::lock_guard lock(g_mutex);
  if (g_thread.joinable()) g_thread.join();
}

}  // namespace desktop_settings
