// SPDX-License-Identifier: MIT
#include "widgets/wayland_client.h"

#include <wayland-client.h>

#include <QGuiApplication>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtGui/qguiapplication_platform.h>
#elif defined(TARVIK_QPA_NATIVE_INTERFACE)
#include <QtGui/qpa/qplatformnativeinterface.h>
#endif

namespace widgets {

// Shares Qt's Wayland connection and reads the compositor's globals over it on a separate event
// queue. QtWaylandDisplay can return null, which callers must rule out before they pass the
// display to BindOwnQueueRegistry; that one blocks for a round trip.
wl_display* QtWaylandDisplay() {
  if (qGuiApp == nullptr || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  auto* const wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
  return wayland != nullptr ? wayland->display() : nullptr;
#elif defined(TARVIK_QPA_NATIVE_INTERFACE)
  QPlatformNativeInterface* const native = QGuiApplication::platformNativeInterface();
  return native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                           : nullptr;
#else
  return nullptr;
#endif
}

OwnQueueRegistry BindOwnQueueRegistry(wl_display* display, const wl_registry_listener& listener, void* data) {
  OwnQueueRegistry out;
  out.queue = wl_display_create_queue(display);
  if (out.queue == nullptr) return out;
  // The registry comes through a wrapper of the display that sends its events to the own
  // queue.
  auto* const wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wrapper == nullptr) return out;
  // A new proxy inherits its parent's queue, so this precedes the registry request: set on the
  // registry afterwards, it could leave early globals on Qt's queue.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), out.queue);
  out.registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (out.registry == nullptr) return out;
  wl_registry_add_listener(out.registry, &listener, data);
  // The listener is attached by now, as the globals are dispatched during this call; on failure
  // the queue and registry still go back to the caller.
  out.complete = wl_display_roundtrip_queue(display, out.queue) >= 0;
  return out;
}

}  // namespace widgets
