// SPDX-License-Identifier: MIT
#include "x11/frame_extents.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointF>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <algorithm>
#include <cmath>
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

// The window's _NET_FRAME_EXTENTS in device pixels, where they make sense on its screen.
std::optional<QMargins> DeviceExtents(xcb_connection_t* connection, QWidget& window, xcb_atom_t extents) {
  const std::vector<uint32_t> value =
      CardinalProperty(connection, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (value.empty() || !screen) return std::nullopt;
  const QSize device = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
  return SaneFrameExtents(value, device);
}

// The window's _NET_FRAME_EXTENTS in Qt's pixels, where they make sense on its screen.
std::optional<QMargins> ExtentsOnWindow(xcb_connection_t* connection, QWidget& window, xcb_atom_t extents) {
  // The window manager counts device pixels; Qt's scaling may differ.
  const qreal ratio = window.devicePixelRatioF();
  const auto pixels = DeviceExtents(connection, window, extents);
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

// Hands each change of _NET_FRAME_EXTENTS on a window to the waits and keepers of that
// window, and each change of its _NET_WM_STATE to its keepers. Qt's xcb platform passes every
// X event to the native event filters, on the window's thread.
class FrameExtentsFilter : public QAbstractNativeEventFilter {
 public:
  static FrameExtentsFilter& Instance(xcb_connection_t* connection) {
    static auto* filter = new FrameExtentsFilter(connection);  // lives as long as the application
    return *filter;
  }

  template <typename T>
  void Add(T* watcher) {
    auto& list = List(watcher);
    if (std::find(list.begin(), list.end(), watcher) == list.end()) list.push_back(watcher);
  }
  template <typename T>
  void Remove(T* watcher) {
    auto& list = List(watcher);
    list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
  }

  xcb_atom_t ExtentsAtom() const { return extents_; }
  xcb_atom_t StateAtom() const { return state_; }
  xcb_atom_t Atom(int i) const { return states_[i]; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t" || (waits_.empty() && keepers_.empty())) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->atom != extents_ && change->atom != state_) return false;
    // A keeper only reads the property; what a wait calls may end it, or begin another: each
    // list is walked as it was.
    const std::vector<PlaceKeeper*> keepers = keepers_;
    for (PlaceKeeper* keeper : keepers) {
      if (keeper->Window() != change->window) continue;
      if (change->atom == state_) {
        keeper->StateChanged();
      } else {
        keeper->FrameChanged();
      }
    }
    if (change->atom != extents_) return false;
    const std::vector<FrameWait*> waits = waits_;
    for (FrameWait* wait : waits)
      if (wait->Window() == change->window && std::find(waits_.begin(), waits_.end(), wait) != waits_.end())
        wait->Changed();
    return false;  // Qt sees the event too
  }

 private:
  explicit FrameExtentsFilter(xcb_connection_t* connection)
      : extents_(InternAtom(connection, "_NET_FRAME_EXTENTS")),
        state_(InternAtom(connection, "_NET_WM_STATE")),
        states_{InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                InternAtom(connection, "_NET_WM_STATE_FULLSCREEN")} {
    qGuiApp->installNativeEventFilter(this);
  }

  std::vector<FrameWait*>& List(FrameWait*) { return waits_; }
  std::vector<PlaceKeeper*>& List(PlaceKeeper*) { return keepers_; }

  xcb_atom_t extents_;
  xcb_atom_t state_;
  xcb_atom_t states_[3];  // the states in which the window manager has taken over the window's shape
  std::vector<FrameWait*> waits_;
  std::vector<PlaceKeeper*> keepers_;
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

bool StandsAsPlaced(const std::vector<Placed>& places, const std::vector<QMargins>& frames, QRect now,
                    int tolerance) {
  const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  const auto at = [&near](QPoint a, QPoint b) { return near(a.x(), b.x()) && near(a.y(), b.y()); };
  const bool sized = std::any_of(places.begin(), places.end(), [&](const Placed& place) {
    return near(place.client.width(), now.width()) && near(place.client.height(), now.height());
  });
  if (!sized) return false;
  const auto corner = [](QMargins frame) { return QPoint(frame.left(), frame.top()); };
  for (const Placed& place : places) {
    if (at(place.client.topLeft(), now.topLeft())) return true;
    // The frame's outer corner kept, the client moved by the change of the frame around it.
    const QPoint outer = place.client.topLeft() - corner(place.frame);
    for (const QMargins& frame : frames)
      if (at(outer + corner(frame), now.topLeft())) return true;
    for (const Placed& other : places)
      if (at(outer + corner(other.frame), now.topLeft())) return true;
  }
  return false;
}

PlaceKeeper::PlaceKeeper() = default;

PlaceKeeper::~PlaceKeeper() { Stop(); }

void PlaceKeeper::Start(QWidget& window) {
  Stop();
  xcb_connection_t* connection = QtConnection();
  if (!connection) return;
  window_ = &window;
  window_id_ = static_cast<unsigned long>(window.winId());
  SelectPropertyChanges(connection, static_cast<xcb_window_t>(window_id_));
  FrameExtentsFilter::Instance(connection).Add(this);
  maximised_ = MaximisedNow();
  FrameChanged();
}

void PlaceKeeper::Stop() {
  if (xcb_connection_t* connection = QtConnection()) FrameExtentsFilter::Instance(connection).Remove(this);
  window_ = nullptr;
  window_id_ = 0;
  places_.clear();
  frames_.clear();
  maximised_ = false;
}

void PlaceKeeper::Placing(QRect client, QMargins frame) {
  if (!window_) return;
  // In the X server's pixels: Qt scales a screen's size and keeps its corner.
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  const qreal ratio = window_->devicePixelRatioF();
  const auto device = [ratio](int pixels) { return qRound(pixels * ratio); };
  const QPoint corner = origin + (QPointF(client.topLeft() - origin) * ratio).toPoint();
  places_.push_back(
      {QRect(corner, (QSizeF(client.size()) * ratio).toSize()),
       QMargins(device(frame.left()), device(frame.top()), device(frame.right()), device(frame.bottom()))});
  // A window is placed a few times at most; an endless list would only be a fault elsewhere.
  constexpr std::size_t kPlacesKept = 32;
  if (places_.size() > kPlacesKept) places_.erase(places_.begin());
}

void PlaceKeeper::StateChanged() {
  if (window_ && MaximisedNow()) maximised_ = true;
}

void PlaceKeeper::FrameChanged() {
  xcb_connection_t* connection = QtConnection();
  if (!connection || !window_) return;
  const auto frame =
      DeviceExtents(connection, *window_, FrameExtentsFilter::Instance(connection).ExtentsAtom());
  if (frame && std::find(frames_.begin(), frames_.end(), *frame) == frames_.end()) frames_.push_back(*frame);
}

bool PlaceKeeper::MaximisedNow() const {
  xcb_connection_t* connection = QtConnection();
  if (!connection || !window_) return false;
  const FrameExtentsFilter& filter = FrameExtentsFilter::Instance(connection);
  const std::vector<uint32_t> states =
      CardinalProperty(connection, static_cast<xcb_window_t>(window_id_), filter.StateAtom(), XCB_ATOM_ATOM);
  for (int i = 0; i < 3; ++i)
    if (filter.Atom(i) != XCB_ATOM_NONE &&
        std::find(states.begin(), states.end(), filter.Atom(i)) != states.end())
      return true;
  return false;
}

std::optional<QRect> PlaceKeeper::ServerGeometry() const {
  xcb_connection_t* connection = QtConnection();
  if (!connection || !window_) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window_id_);
  // Nobody but the program moves a window that is not on the screen yet, and the X server
  // may still hold the size it was made with: only a viewable window's geometry counts.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  if (!viewable) return std::nullopt;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!geometry) return std::nullopt;
  const QSize size(geometry->width, geometry->height);
  const xcb_window_t root = geometry->root;
  std::free(geometry);
  // Where the client area lies on the screen, whichever frame window holds it.
  xcb_translate_coordinates_reply_t* corner = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
  if (!corner) return std::nullopt;
  const QRect client(QPoint(corner->dst_x, corner->dst_y), size);
  std::free(corner);
  return client;
}

int PlaceKeeper::Tolerance() const {
  // A fractional scale rounds each place to the pixel either way.
  const qreal ratio = window_ ? window_->devicePixelRatioF() : 1.0;
  return ratio == std::floor(ratio) ? 0 : 1;
}

bool PlaceKeeper::Reshaped() {
  if (!window_) return false;
  if (maximised_ || MaximisedNow()) {
    maximised_ = true;
    return true;
  }
  const auto now = ServerGeometry();
  if (!now || places_.empty()) return false;
  const int tolerance = Tolerance();
  return std::none_of(places_.begin(), places_.end(), [&](const Placed& place) {
    return std::abs(place.client.width() - now->width()) <= tolerance &&
           std::abs(place.client.height() - now->height()) <= tolerance;
  });
}

bool PlaceKeeper::Touched() {
  if (!window_) return false;
  if (Reshaped()) return true;
  const auto now = ServerGeometry();
  if (!now || places_.empty()) return false;
  FrameChanged();
  return !StandsAsPlaced(places_, frames_, *now, Tolerance());
}

void LateFrameWatch::Start(QWidget& window, QMargins placed_for, Place place, int watch_ms) {
  place_ = std::move(place);
  places_ = 0;
  Watch(window, placed_for, watch_ms);
}

void LateFrameWatch::Watch(QWidget& window, QMargins placed_for, int watch_ms) {
  wait_.Start(
      window, placed_for,
      [this, &window, placed_for, watch_ms](std::optional<QMargins> set) {
        if (!set || *set == placed_for || !window.isVisible()) return;
        // Placed again where its owner still may; later changes are watched for as well.
        if (!place_(*set)) return;
        if (++places_ < kPlacesMax) Watch(window, *set, watch_ms);
      },
      watch_ms);
}

}  // namespace x11
