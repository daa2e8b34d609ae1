#include "widgets/x11_window.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "text/qtext.h"

namespace platform {

namespace {

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void SetProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const QByteArray& value) {
  if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(value.size()), value.constData());
}

}  // namespace

void SetX11IconName(QWidget& window, const std::string& name) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const QString text = ToQString(name);
  // WM_ICON_NAME is a STRING, which ICCCM defines as ISO Latin-1.
  SetProperty(connection, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, text.toLatin1());
  SetProperty(connection, id, InternAtom(connection, "_NET_WM_ICON_NAME"),
              InternAtom(connection, "UTF8_STRING"), text.toUtf8());
  xcb_flush(connection);
}

void SetX11Class(QWidget& window, const std::string& instance, const std::string& class_name) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  QByteArray value = ToQString(instance).toLatin1();
  value.append('\0');
  value.append(ToQString(class_name).toLatin1());
  value.append('\0');
  SetProperty(connection, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
  xcb_flush(connection);
}

void SetX11DesktopEntry(QWidget& window) {
  xcb_connection_t* connection = Connection();
  const QByteArray entry = QGuiApplication::desktopFileName().toUtf8();
  if (!connection || entry.isEmpty()) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t utf8 = InternAtom(connection, "UTF8_STRING");
  SetProperty(connection, id, InternAtom(connection, "_GTK_APPLICATION_ID"), utf8, entry);
  SetProperty(connection, id, InternAtom(connection, "_KDE_NET_WM_DESKTOP_FILE"), utf8, entry);
  xcb_flush(connection);
}

}  // namespace platform
