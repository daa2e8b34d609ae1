// SPDX-License-Identifier: MIT
// The compositor's own bell on a Wayland connection: the protocol xdg-system-bell-v1, by
// which a client asks the compositor to sound the bell the way the user has chosen (a
// sound, a flash of the window, or nothing).
#pragma once

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_event_queue;
struct wl_proxy;

namespace widgets {

// The protocol's interface, as the wire knows it: requests "destroy" and "ring" (with a
// window's surface, or none for the program as a whole). For tests that offer it.
const wl_interface& SystemBellInterface();

class CompositorBell {
 public:
  // Asks the compositor on display for its bell: one roundtrip, on an event queue of its
  // own, which leaves the events of the display's owner (Qt) alone.
  explicit CompositorBell(wl_display* display);
  ~CompositorBell();
  CompositorBell(const CompositorBell&) = delete;
  CompositorBell& operator=(const CompositorBell&) = delete;

  // Whether the compositor offers the bell.
  bool Offered() const { return bell_ != nullptr; }
  // Rings the compositor's bell for the program and sends the request at once; false,
  // with nothing sent, where the compositor does not offer it (or no longer does).
  bool Ring();

 private:
  static void Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                     unsigned version);
  static void GlobalRemove(void* data, wl_registry* registry, unsigned name);

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_proxy* bell_ = nullptr;
  unsigned bell_name_ = 0;
};

}  // namespace widgets
