// X11 properties of a top-level window that Qt does not set the way the program needs.
// Each call does nothing on a platform other than xcb (the offscreen platform of the
// tests, Wayland). They act on the native window, which they create if needed: call them
// before the window is first shown, so that the window manager sees them at mapping.
#pragma once

#include <QMargins>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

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

// The frame that the window manager will draw around the window, before it is mapped: asked
// by _NET_REQUEST_FRAME_EXTENTS and read from _NET_FRAME_EXTENTS once the window manager has
// set it. Nothing where the window manager does not offer the request or does not answer
// within a short wait, and on other platforms.
std::optional<QMargins> RequestX11FrameExtents(QWidget& window);

// The frame's extents as the window manager has set them on the window (_NET_FRAME_EXTENTS),
// without asking; nothing where it has set none, and on other platforms.
std::optional<QMargins> X11FrameExtents(QWidget& window);

// A short wait for the frame extents that the window manager sets on a mapped window. Some
// set them a moment after the window is mapped and activated, when the window may see no
// further event (mutter 48's frames client through Xwayland; KWin through Xwayland, which
// answers no request beforehand). The extents are asked for every kPollMs until they are
// set and differ from `unlike` (any set extents where `unlike` is empty), or for kWaitMs at
// most; then `done` is called once with the extents set by then, if any. Nothing is waited
// for on other platforms: `done` is called at once with nothing.
class X11FrameWait {
 public:
  static constexpr int kWaitMs = 2000;
  static constexpr int kPollMs = 50;

  void Start(QWidget& window, std::optional<QMargins> unlike,
             std::function<void(std::optional<QMargins>)> done);
  bool Active() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  int polls_ = 0;
};

}  // namespace widgets
