// SPDX-License-Identifier: MIT
// The frame that an X11 window manager draws around a top-level window, as it tells it:
// _NET_FRAME_EXTENTS on the window, asked for beforehand with _NET_REQUEST_FRAME_EXTENTS,
// and the wait for its changes through Qt's native event filter. Each call does nothing on
// a platform other than Qt's xcb platform (the offscreen platform of the tests, Wayland).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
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

// A place that the program gave a top-level window: its client area, and the frame that the
// place was computed for, in device pixels on the root window.
struct Placed {
  QRect client;
  QMargins frame;
};

// Whether a window whose client area the X server has at `now` (device pixels on the root
// window) still stands as the program put it: the size of one of `places`, and the corner of
// one of them, either as placed or where a window manager puts it as it changes the frame to
// one of `frames`, the frame's outer corner kept where it was. `tolerance` device pixels
// either way allow for the rounding of a fractional scale.
bool StandsAsPlaced(const std::vector<Placed>& places, const std::vector<QMargins>& frames, QRect now,
                    int tolerance);

// Where the program put a top-level window, and whether it still stands so by the word of the
// X server and the window manager (X11). Qt's geometry of the window is no guide: Qt learns of
// a move or a resize only once it has handled the X server's event, and the window manager's
// change of the frame, which the program answers by placing the window again, may come
// before it (a maximised window gets a frame of its own). The window's _NET_WM_STATE is
// followed from Start on through Qt's native event filter; its geometry is asked of the X
// server when it matters. On other platforms nothing is watched and the window counts as
// untouched.
class PlaceKeeper {
 public:
  PlaceKeeper();
  ~PlaceKeeper();
  PlaceKeeper(const PlaceKeeper&) = delete;
  PlaceKeeper& operator=(const PlaceKeeper&) = delete;

  // Forgets the places of an earlier showing and watches the window from now on.
  void Start(QWidget& window);
  void Stop();
  // The program puts the window's client area at `client` (Qt's pixels) for a frame of
  // `frame`.
  void Placing(QRect client, QMargins frame);

  // The user or the window manager has maximised the window or made it full-screen (now, or
  // at any moment since Start), or resized it: the size the X server has for it is none that
  // the program gave it.
  bool Reshaped();
  // Reshaped, or moved to where none of the program's places puts it (StandsAsPlaced).
  bool Touched();

  // For the event filter: the window watched, and a change of its _NET_WM_STATE or of its
  // _NET_FRAME_EXTENTS.
  unsigned long Window() const { return window_id_; }
  void StateChanged();
  void FrameChanged();

 private:
  // The client area's geometry as the X server has it, in device pixels on the root window.
  std::optional<QRect> ServerGeometry() const;
  bool MaximisedNow() const;
  int Tolerance() const;

  QWidget* window_ = nullptr;
  unsigned long window_id_ = 0;
  std::vector<Placed> places_;
  std::vector<QMargins> frames_;  // every frame the window manager has set since Start
  bool maximised_ = false;        // maximised or full-screen at some moment since Start
};

// After a window has been placed for the frame that its window manager had set by then
// (X11): extents that the window manager sets later still place it again for them, as long
// as its owner finds it untouched (`place` tells whether it placed the window).
// mutter's frames client through Xwayland sets them seconds after the window was mapped when
// the machine is busy. A few places at most are made, so that a window manager that keeps
// changing its mind has its way.
class LateFrameWatch {
 public:
  // Places the window for `frame`, where it still may; false where it leaves it as it is.
  using Place = std::function<bool(QMargins frame)>;

  // Watches the window, placed for `placed_for`, for `watch_ms`; nothing on other platforms.
  void Start(QWidget& window, QMargins placed_for, Place place, int watch_ms = kWatchMs);
  void Stop() { wait_.Stop(); }
  bool Active() const { return wait_.Active(); }

  static constexpr int kWatchMs = 15000;

 private:
  void Watch(QWidget& window, QMargins placed_for, int watch_ms);

  FrameWait wait_;
  Place place_;
  int places_ = 0;
  static constexpr int kPlacesMax = 3;
};

}  // namespace x11
