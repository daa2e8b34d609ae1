// SPDX-License-Identifier: MIT
// The program's own requests on Qt's Wayland connection (libwayland-client), which the
// compositor's bell and the clipboard's text share: the connection itself, and a registry
// of the compositor's globals whose events come on an event queue of the program's own, so
// that none of them is dispatched on Qt's queue and none of Qt's on the program's.
#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_registry_listener;

namespace widgets {

// Qt's Wayland connection; nullptr where Qt runs on another platform, or gives no
// connection (Qt 6.4 gives it only through its private headers, Debian's
// qt6-base-private-dev, which the build may lack).
wl_display* QtWaylandDisplay();

// A registry on an event queue of the program's own, with `listener` on it for `data`, and
// the compositor's globals announced to it (one round trip on that queue). What could be
// made is handed back for the caller to destroy; `complete` tells whether every step
// succeeded, the round trip included.
struct OwnQueueRegistry {
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  bool complete = false;
};
OwnQueueRegistry BindOwnQueueRegistry(wl_display* display, const wl_registry_listener& listener, void* data);

}  // namespace widgets
