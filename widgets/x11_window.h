// SPDX-License-Identifier: MIT
// X11 properties of a top-level window that Qt does not set the way the program needs.
// Each call does nothing on a platform other than xcb (the offscreen platform of the
// tests, Wayland). They act on the native window, which they create if needed: call them
// before the window is first shown, so that the window manager sees them at mapping.
#pragma once

#include <QMargins>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace widgets {

// The name that the desktop shows for the minimised window and its task-bar entry:
// WM_ICON_NAME and _NET_WM_ICON_NAME. `name` is Windows-1252.
void SetX11IconName(QWidget& window, const std::string& name);

// WM_CLASS: the instance and class names, which desktop entries match.
void SetX11Class(QWidget& window, const std::string& instance, const std::string& class_name);

// The desktop entry that the window belongs to, the application's desktop file name
// (QGuiApplication::desktopFileName): _GTK_APPLICATION_ID, which GNOME Shell matches to
// the entry, and _KDE_NET_WM_DESKTOP_FILE, which KWin reads. Qt 6.4's xcb platform sets
// neither. Nothing is set while the application has no desktop file name.
void SetX11DesktopEntry(QWidget& window);

// The frame extents that a window manager gives in _NET_FRAME_EXTENTS (left, right, top,
// bottom, in device pixels), as margins, where they make sense on a screen of `screen`
// device pixels: four values, none negative (a CARDINAL above INT_MAX read as a signed
// number), none wider than a quarter of the screen's width (left and right) or height
// (top and bottom). Nothing otherwise: the window is then placed as if it had no frame,
// rather than off the screen.
std::optional<QMargins> SaneFrameExtents(const std::vector<uint32_t>& cardinals, QSize screen);

// Asks the window manager for the frame that it will draw around the window
// (_NET_REQUEST_FRAME_EXTENTS), without waiting for the answer: the window manager answers
// by setting _NET_FRAME_EXTENTS on the window, which X11FrameWait learns of as it happens.
// Asked only of a window that is not mapped yet (a mapped one has its real extents) and of
// a window manager that offers the request. Tells whether the request went out; false on
// other platforms.
bool AskX11FrameExtents(QWidget& window);

// The frame's extents as the window manager has set them on the window (_NET_FRAME_EXTENTS),
// in the toolkit's pixels, where they make sense (SaneFrameExtents); nothing where it has set
// none, and on other platforms.
std::optional<QMargins> X11FrameExtents(QWidget& window);

// Waits, without blocking, for the frame extents that the window manager sets on a window:
// the answer to AskX11FrameExtents, or the real extents that some set a moment after the
// window is mapped and activated, when the window may see no further event (mutter 48's
// frames client through Xwayland; KWin through Xwayland, which answers no request
// beforehand). Each change of _NET_FRAME_EXTENTS on the window reaches it as an X event
// (PropertyNotify, through Qt's native event filter); once the extents are set and differ
// from `unlike` (any set extents where `unlike` is empty), or once `wait_ms` have passed,
// `done` is called once, from the event loop, with the extents set by then, if any. Nothing
// is waited for on other platforms: `done` is called at once with nothing.
class X11FrameWait {
 public:
  static constexpr int kWaitMs = 2000;

  X11FrameWait();
  ~X11FrameWait();
  X11FrameWait(const X11FrameWait&) = delete;
  X11FrameWait& operator=(const X11FrameWait&) = delete;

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

}  // namespace widgets
