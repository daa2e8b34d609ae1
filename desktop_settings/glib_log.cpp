// SPDX-License-Identifier: MIT
#include "desktop_settings/glib_log.h"

#include <glib.h>

#include <mutex>

namespace desktop_settings {
namespace {

GLogWriterOutput DropWriter(GLogLevelFlags level, const GLogField* fields, gsize n_fields, gpointer data) {
  // A fatal message ends the process; let it say why.
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) != 0)
    return g_log_writer_default(level, fields, n_fields, data);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void DropGLibMessages() {
  static std::once_flag once;
  // GLib takes one writer per process; the program's is this one.
  std::call_once(once, [] { g_log_set_writer_func(DropWriter, nullptr, nullptr); });
}

}  // namespace desktop_settings
