// SPDX-License-Identifier: MIT
#include "x11/frame_extents.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "x11/connection.h"

namespace x11 {

namespace {

// The 32-bit items of a property of a window; empty where it has none of that type.
std::vector<uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type) {
  std::vector<uint32_t> items;
  if (property == XCB_ATOM_NONE) return items;
  const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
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

// The window's _NET_FRAME_EXTENTS in Qt's pixels, where they make sense on its screen.
std::optional<QMargins> ExtentsOnWindow(xcb_connection_t* connection, QWidget& window, xcb_atom_t extents) {
  const std::vector<uint32_t> value =
      CardinalProperty(connection, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (value.empty() || !screen) return std::nullopt;
  // The window manager counts device pixels; Qt's scaling may differ.
  const qreal ratio = window.devicePixelRatioF();
  const QSize device = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
  const auto pixels = SaneFrameExtents(value, device);
  if (!pixels) return std::nullopt;
  const auto logical = [ratio](int device_pixels) { return qRound(device_pixels / ratio); };
  return QMargins(logical(pixels->left()), logical(pixels->top()), logical(pixels->right()),
                  logical(pixels->bottom()));
}

// Makes sure that the X server tells this client of property changes on the window. Qt's
// xcb platform selects them on its top-level windows (it follows _NET_WM_STATE); a window
// that lacks them would never learn of the window manager's answer.
void SelectPropertyChanges(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  }
  std::free(attributes);
}

// Hands each change of _NET_FRAME_EXTENTS on a window to the waits for that window. Qt's xcb
// platform passes every X event to the native event filters, on the window's thread.
class FrameExtentsFilter : public QAbstractNativeEventFilter {
 public:
  static FrameExtentsFilter& Instance(xcb_connection_t* connection) {
    static auto* filter = new FrameExtentsFilter(connection);  // lives as long as the application
    return *filter;
  }

  void Add(FrameWait* wait) {
    if (std::find(waits_.begin(), waits_.end(), wait) == waits_.end()) waits_.push_back(wait);
  }
  void Remove(FrameWait* wait) {
    waits_.erase(std::remove(waits_.begin(), waits_.end(), wait), waits_.end());
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t" || waits_.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->atom != extents_) return false;
    // A wait may end, and another begin, in what it calls: the list is walked as it was.
    const std::vector<FrameWait*> waits = waits_;
    for (FrameWait* wait : waits)
      if (wait->Window() == change->window && std::find(waits_.begin(), waits_.end(), wait) != waits_.end())
        wait->Changed();
    return false;  // Qt sees the event too
  }

 private:
  explicit FrameExtentsFilter(xcb_connection_t* connection)
      : extents_(InternAtom(connection, "_NET_FRAME_EXTENTS")) {
    qGuiApp->installNativeEventFilter(this);
  }

  xcb_atom_t extents_;
  std::vector<FrameWait*> waits_;
};

}  // namespace

std::optional<QMargins> SaneFrameExtents(const std::vector<uint32_t>& cardinals, QSize screen) {
  if (cardinals.size() != 4) return std::nullopt;
  // Left, right, top, bottom; each against a quarter of the screen across it, compared as
  // unsigned so that nothing above INT_MAX passes, nor overflows later sums.
  const int64_t bounds[4] = {screen.width() / 4, screen.width() / 4, screen.height() / 4,
                             screen.height() / 4};
  for (std::size_t i = 0; i < 4; ++i)
    if (bounds[i] < 0 || static_cast<int64_t>(cardinals[i]) > bounds[i]) return std::nullopt;
  const auto at = [&cardinals](std::size_t i) { return static_cast<int>(cardinals[i]); };
  return QMargins(at(0), at(2), at(1), at(3));
}

bool AskFrameExtents(QWidget& window) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_window_t root = RootOf(connection, id);
  const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return false;
  const std::vector<uint32_t> supported =
      CardinalProperty(connection, root, InternAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (std::find(supported.begin(), supported.end(), request) == supported.end()) return false;

  // The request is for a window on its way to the screen. One that is mapped already has its
  // real extents, which are kept: a window manager does not answer for it again.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
  const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  std::free(attributes);
  if (mapped) return false;

  // The window manager answers by setting the property on the unmapped window; an earlier
  // answer goes first, so that only the new one is taken.
  SelectPropertyChanges(connection, id);
  FrameExtentsFilter::Instance(connection);
  xcb_delete_property(connection, id, extents);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  return true;
}

std::optional<QMargins> FrameExtents(QWidget& window) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return std::nullopt;
  return ExtentsOnWindow(connection, window, InternAtom(connection, "_NET_FRAME_EXTENTS"));
}

FrameWait::FrameWait() {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { Finish(true); });
}

FrameWait::~FrameWait() { Stop(); }

void FrameWait::Start(QWidget& window, std::optional<QMargins> unlike,
                      std::function<void(std::optional<QMargins>)> done, int wait_ms) {
  Stop();
  xcb_connection_t* connection = QtConnection();
  if (!connection) {
    done(std::nullopt);
    return;
  }
  window_ = &window;
  window_id_ = static_cast<unsigned long>(window.winId());
  unlike_ = unlike;
  done_ = std::move(done);
  SelectPropertyChanges(connection, static_cast<xcb_window_t>(window_id_));
  FrameExtentsFilter::Instance(connection).Add(this);
  deadline_.start(wait_ms);
  // Extents set before the wait began count as well; they are looked at from the event
  // loop, as every later change is, so that `done` never runs inside Start.
  Changed();
}

void FrameWait::Stop() {
  deadline_.stop();
  if (xcb_connection_t* connection = QtConnection()) FrameExtentsFilter::Instance(connection).Remove(this);
  done_ = nullptr;
  window_ = nullptr;
  window_id_ = 0;
}

void FrameWait::Changed() {
  // Looked at from the event loop, outside Qt's handling of the X event.
  const auto finish = [this] { Finish(false); };
  QMetaObject::invokeMethod(&deadline_, finish, Qt::QueuedConnection);
}

void FrameWait::Finish(bool at_deadline) {
  if (!done_ || !window_) return;
  const auto set = FrameExtents(*window_);
  const bool found = set && (!unlike_ || *set != *unlike_);
  if (!found && !at_deadline) return;
  auto done = std::move(done_);
  Stop();
  done(set);
}

void LateFrameWatch::Start(QWidget& window, QMargins placed_for, Target target, Place place, int watch_ms) {
  target_ = std::move(target);
  place_ = std::move(place);
  places_ = 0;
  Watch(window, placed_for, watch_ms);
}

void LateFrameWatch::Watch(QWidget& window, QMargins placed_for, int watch_ms) {
  wait_.Start(
      window, placed_for,
      [this, &window, placed_for, watch_ms](std::optional<QMargins> set) {
        if (!set || *set == placed_for || !window.isVisible()) return;
        // Still where it was put: placed again, and later changes are watched for as well.
        if ((window.geometry() + placed_for).topLeft() != target_(placed_for)) return;
        place_(*set);
        if (++places_ < kPlacesMax) Watch(window, *set, watch_ms);
      },
      watch_ms);
}

}  // namespace x11
