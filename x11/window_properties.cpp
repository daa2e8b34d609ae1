// SPDX-License-Identifier: MIT
#include "x11/window_properties.h"

#include <QByteArray>
#include <QWidget>
#include <cstdint>

#include "x11/connection.h"

namespace x11 {
namespace {

void SetProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const QByteArray& value) {
  // An atom that could not be had skips just this property; sent on, the X server would refuse the
  // request with an error.
  if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
  // Format 8 makes the length a count of bytes, and replace mode lets a later call overwrite the
  // earlier value.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(value.size()), value.constData());
}

}  // namespace

void SetIconName(QWidget& window, const QString& name) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Characters outside Latin-1 are lost here; the UTF-8 property below keeps them.
  SetProperty(connection, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, name.toLatin1());
  SetProperty(connection, id, InternAtom(connection, "_NET_WM_ICON_NAME"),
              InternAtom(connection, "UTF8_STRING"), name.toUtf8());
  // xcb only queues the property changes, so they are flushed to reach the server now.
  xcb_flush(connection);
}

void SetClass(QWidget& window, const QString& instance, const QString& class_name) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Both names end in a null byte: "app" and "App" give the 8 bytes app\0App\0, all sent because
  // size() counts embedded nulls.
  QByteArray value = instance.toLatin1();
  value.append('\0');
  value.append(class_name.toLatin1());
  value.append('\0');
  SetProperty(connection, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
  xcb_flush(connection);
}

void SetDesktopEntry(QWidget& window, const QString& entry) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Type of both properties: without it, neither is set.
  const xcb_atom_t utf8 = InternAtom(connection, "UTF8_STRING");
  const QByteArray value = entry.toUtf8();
  SetProperty(connection, id, InternAtom(connection, "_GTK_APPLICATION_ID"), utf8, value);
  SetProperty(connection, id, InternAtom(connection, "_KDE_NET_WM_DESKTOP_FILE"), utf8, value);
  xcb_flush(connection);
}

}  // namespace x11
