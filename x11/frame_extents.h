// SPDX-License-Identifier: MIT
// The frame that an X11 window manager draws around a top-level window, as it tells it:
// _NET_FRAME_EXTENTS on the window, asked for beforehand with _NET_REQUEST_FRAME_EXTENTS,
// and the wait for its changes through Qt's native event filter. Each call does nothing on
// a platform other than Qt's xcb platform (the offscreen platform of the tests, Wayland).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace x11 {

// The frame extents that a window manager gives in _NET_FRAME_EXTENTS (left, right, top,
// bottom, in device pixels), as margins, where they make sense on a screen of `screen`
// device pixels: four values, none negative (a CARDINAL above INT_MAX read as a signed
// number), none wider than a quarter of the screen's width (left and right) or height
// (top and bottom). Nothing otherwise: the window is then placed as if it had no frame,
// rather than off the screen.
std::optional<QMargins> SaneFrameExtents(const std::vector<uint32_t>& cardinals, QSize screen);

// Asks the window manager for the frame that it will draw around the window
// (_NET_REQUEST_FRAME_EXTENTS), without waiting for the answer: the window manager answers
// by setting _NET_FRAME_EXTENTS on the window, which FrameWait learns of as it happens.
// Asked only of a window that is not mapped yet (a mapped one has its real extents) and of
// a window manager that offers the request. Tells whether the request went out; false on
// other platforms.
bool AskFrameExtents(QWidget& window);

// The frame's extents as the window manager has set them on the window (_NET_FRAME_EXTENTS),
// in Qt's pixels, where they make sense (SaneFrameExtents); nothing where it has set none,
// and on other platforms.
std::optional<QMargins> FrameExtents(QWidget& window);

// Waits, without blocking, for the frame extents that the window manager sets on a window:
// the answer to AskFrameExtents, or the real extents that some set a moment after the
// window is mapped and activated, when the window may see no further event (mutter 48's
// frames client through Xwayland; KWin through Xwayland, which answers no request
// beforehand). Each change of _NET_FRAME_EXTENTS on the window reaches it as an X event
// (PropertyNotify, through Qt's native event filter); once the extents are set and differ
// from `unlike` (any set extents where `unlike` is empty), or once `wait_ms` have passed,
// `done` is called once, from the event loop, with the extents set by then, if any. Nothing
// is waited for on other platforms: `done` is called at once with nothing.
class FrameWait {
 public:
  static constexpr int kWaitMs = 2000;

  FrameWait();
  ~FrameWait();
  FrameWait(const FrameWait&) = delete;
  FrameWait& operator=(const FrameWait&) = delete;

  void Start(QWidget& window, std::optional<QMargins> unlike,
             std::function<void(std::optional<QMargins>)> done, int wait_ms = kWaitMs);
  bool Active() const { return deadline_.isActive(); }
  // Ends the wait without calling `done`.
  void Stop();

  // For the event filter: the window waited for, and a change of its frame extents.
  unsigned long Window() const { return window_id_; }
  void Changed();

 private:
  void Finish(bool at_deadline);

  QTimer deadline_;
  QWidget* window_ = nullptr;
  unsigned long window_id_ = 0;
  std::optional<QMargins> unlike_;
  std::function<void(std::optional<QMargins>)> done_;
};

// After a window has been placed for the frame that its window manager had set by then
// (X11): extents that the window manager sets later still place it again for them, as long
// as the window stands where it was put. mutter's frames client through Xwayland sets them
// seconds after the window was mapped when the machine is busy. A window that the user or
// the window manager has moved since stays where it is, and a few places at most are made,
// so that a window manager that keeps changing its mind has its way.
class LateFrameWatch {
 public:
  // The top-left corner of the frame where a window placed for `frame` stands.
  using Target = std::function<QPoint(QMargins frame)>;
  // Places the window for `frame`.
  using Place = std::function<void(QMargins frame)>;

  // Watches the window, placed for `placed_for`, for `watch_ms`; nothing on other platforms.
  void Start(QWidget& window, QMargins placed_for, Target target, Place place, int watch_ms = kWatchMs);
  void Stop() { wait_.Stop(); }
  bool Active() const { return wait_.Active(); }

  static constexpr int kWatchMs = 15000;

 private:
  void Watch(QWidget& window, QMargins placed_for, int watch_ms);

  FrameWait wait_;
  Target target_;
  Place place_;
  int places_ = 0;
  static constexpr int kPlacesMax = 3;
};

}  // namespace x11
