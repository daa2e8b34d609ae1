// SPDX-License-Identifier: MIT
#include "widgets/beep_wayland.h"

#include <wayland-client.h>
#include <cstdint>
#include <cstring>

#include "widgets/wayland_client.h"

namespace widgets {

namespace {

// libwayland takes the argument types as a mutable array, which it never changes.
const wl_interface* kRingTypes[] = {&wl_surface_interface};
const wl_message kBellRequests[] = {
    {"destroy", "", nullptr},
    {"ring", "?o", kRingTypes},
};
const wl_interface kSystemBellInterface = {"xdg_system_bell_v1", 1, 2, kBellRequests, 0, nullptr};
constexpr std::uint32_t kDestroy = 0;
constexpr std::uint32_t kRing = 1;

}  // namespace

const wl_interface& SystemBellInterface() { return kSystemBellInterface; }

CompositorBell::CompositorBell(wl_display* display) : display_(display) {
  static const wl_registry_listener listener = {&CompositorBell::Global, &CompositorBell::GlobalRemove};
  const OwnQueueRegistry own = BindOwnQueueRegistry(display_, listener, this);
  queue_ = own.queue;
  registry_ = own.registry;
  if (!own.complete) {
    bell_ = nullptr;
    return;
  }
  // Sends the bind now rather than with Qt's next request.
  wl_display_flush(display_);
}

CompositorBell::~CompositorBell() {
  if (bell_ != nullptr)
    wl_proxy_marshal_flags(bell_, kDestroy, nullptr, wl_proxy_get_version(bell_), WL_MARSHAL_FLAG_DESTROY);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void CompositorBell::Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                            unsigned /*version*/) {
  auto* const self = static_cast<CompositorBell*>(data);
  if (self->bell_ != nullptr || std::strcmp(interface, kSystemBellInterface.name) != 0) return;
  self->bell_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kSystemBellInterface, 1));
  self->bell_name_ = name;
}

void CompositorBell::GlobalRemove(void* data, wl_registry* /*registry*/, unsigned name) {
  auto* const self = static_cast<CompositorBell*>(data);
  if (self->bell_ == nullptr || name != self->bell_name_) return;
  wl_proxy_marshal_flags(self->bell_, kDestroy, nullptr, wl_proxy_get_version(self->bell_),
                         WL_MARSHAL_FLAG_DESTROY);
  self->bell_ = nullptr;
}

bool CompositorBell::Ring() {
  if (bell_ == nullptr) return false;
  // A compositor that has withdrawn the bell since says so on the own queue.
  wl_display_dispatch_queue_pending(display_, queue_);
  if (bell_ == nullptr) return false;
  wl_proxy_marshal_flags(bell_, kRing, nullptr, wl_proxy_get_version(bell_), 0,
                         static_cast<wl_proxy*>(nullptr));
  // A compositor whose socket is full gets the request with the connection's next flush.
  wl_display_flush(display_);
  return true;
}

}  // namespace widgets
