/*
 * Writes a window's names and desktop entry as X11 properties, and reads back the frame extents
 * that a window manager sets on it. The public functions go through Qt's own xcb connection and
 * set or yield nothing where there is none. Writes are queued until a flush, while reads wait for
 * the server's reply. RequestX11FrameExtents holds its caller until an answer or a deadline;
 * X11FrameWait polls from a timer instead and hands the result to a callback.
 */
#include "widgets/x11_window.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "text/qtext.h"

namespace widgets {

namespace {

// The connection belongs to Qt, so nothing here closes it. It is null on platforms other than xcb,
// and callers test for that first.
xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The 0 (only_if_exists) makes the server create a name it does not know yet, so XCB_ATOM_NONE
// comes back only when the request fails. Each call costs a round trip.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void SetProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const QByteArray& value) {
  // A failed InternAtom ends here, so callers pass its result on unchecked.
  if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(value.size()), value.constData());
}

// The 32-bit items of a property of a window; empty where it has none of that type.
std::vector<uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type) {
  std::vector<uint32_t> items;
  if (property == XCB_ATOM_NONE) return items;
  // The length counts 32-bit units: at most 1024 items, or 4096 bytes, are read.
  const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  // An absent property gives a reply too, with format 0, and one of another type comes back under
  // its real type; both leave the list empty.
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The reply's length is in bytes: 16 bytes make 4 items. They are copied, as the reply is
    // freed below.
    items.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  const xcb_window_t root = tree ? tree->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(tree);
  return root;
}

// The window's _NET_FRAME_EXTENTS in the toolkit's pixels.
std::optional<QMargins> FrameExtents(xcb_connection_t* connection, QWidget& window, xcb_atom_t extents) {
  const std::vector<uint32_t> value =
      CardinalProperty(connection, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
  if (value.size() != 4) return std::nullopt;
  // The window manager counts device pixels; the toolkit's scaling may differ.
  const qreal ratio = window.devicePixelRatioF();
  const auto logical = [ratio](uint32_t pixels) { return qRound(static_cast<qreal>(pixels) / ratio); };
  // The property holds left, right, top, bottom, but QMargins takes left, top, right, bottom. At
  // ratio 2, {10, 10, 50, 10} becomes margins of left 5, top 25, right 5, bottom 5.
  return QMargins(logical(value[0]), logical(value[2]), logical(value[1]), logical(value[3]));
}

}  // namespace

void SetX11IconName(QWidget& window, const std::string& name) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const QString text = text::QStringFromCp1252(name);
  // WM_ICON_NAME is a STRING, which ICCCM defines as ISO Latin-1.
  SetProperty(connection, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, text.toLatin1());
  // Characters outside Latin-1, such as the euro sign of Windows-1252, survive only in this UTF-8
  // property.
  SetProperty(connection, id, InternAtom(connection, "_NET_WM_ICON_NAME"),
              InternAtom(connection, "UTF8_STRING"), text.toUtf8());
  xcb_flush(connection);
}

void SetX11Class(QWidget& window, const std::string& instance, const std::string& class_name) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  QByteArray value = text::QStringFromCp1252(instance).toLatin1();
  // Both names end in a null byte within one value: "app" and "App" give 8 bytes. The array's own
  // size is sent, so the inner null does not cut it short.
  value.append('\0');
  value.append(text::QStringFromCp1252(class_name).toLatin1());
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

std::optional<QMargins> RequestX11FrameExtents(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_window_t root = RootOf(connection, id);
  const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  // The lookups are checked together before the window is touched, so a failure leaves its
  // properties as they were.
  if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  const std::vector<uint32_t> supported =
      CardinalProperty(connection, root, InternAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  // Without this test, a window manager that does not offer the request would cost the full wait
  // below.
  if (std::find(supported.begin(), supported.end(), request) == supported.end()) return std::nullopt;

  // The request is for a window on its way to the screen. One that is mapped already has its
  // real extents, which are kept: a window manager does not answer for it again.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
  // Anything but unmapped counts, so a window hidden by an unmapped parent is mapped too; a failed
  // query counts as not mapped.
  const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  std::free(attributes);
  if (mapped) return FrameExtents(connection, window, extents);

  // The window manager answers by setting the property on the unmapped window.
  xcb_delete_property(connection, id, extents);
  // Zeroed, since the request carries no data of its own.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  // Sent to the root with these masks, the event reaches the window manager, which listens there
  // for substructure redirection.
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // A window manager answers at once; a slow or busy one is waited for a little only, as
  // the window is on its way to the screen.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(500);
  for (;;) {
    // Extents left from before were deleted above, so whatever is found here was set since. The
    // read precedes the deadline test, so a last look is taken after the final sleep.
    if (auto margins = FrameExtents(connection, window, extents)) return margins;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<QMargins> X11FrameExtents(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return std::nullopt;
  return FrameExtents(connection, window, InternAtom(connection, "_NET_FRAME_EXTENTS"));
}

void X11FrameWait::Start(QWidget& window, std::optional<QMargins> unlike,
                         std::function<void(std::optional<QMargins>)> done) {
  timer_.stop();
  // Drops the callback of an earlier wait, whose `done` is then never called; otherwise both would
  // run at each timeout.
  timer_.disconnect();
  if (!Connection()) {
    done(std::nullopt);
    return;
  }
  polls_ = 0;
  timer_.setInterval(kPollMs);
  // With the window as context, Qt drops the callback when the window is destroyed, so the
  // captured reference is not used after that.
  timer_.callOnTimeout(&window, [this, &window, unlike, done = std::move(done)] {
    const auto set = X11FrameExtents(window);
    const bool found = set && (!unlike || *set != *unlike);
    // At the time limit the wait ends regardless, and `done` gets what is set then, even if it
    // equals `unlike`.
    if (!found && ++polls_ * kPollMs < kWaitMs) return;
    // The timer is cleared before `done` runs, so a new Start from within `done` is not undone
    // here.
    timer_.stop();
    timer_.disconnect();
    done(set);
  });
  timer_.start();
}

}  // namespace widgets
