// SPDX-License-Identifier: MIT
// The X11 properties by which the desktop names a top-level window: its icon name, its
// class and its desktop entry, which Qt's xcb platform does not set the way the program
// needs. Each call does nothing on a platform other than Qt's xcb platform. They act on the
// native window, which they create if needed: call them before the window is first shown,
// so that the window manager sees them at mapping.
#pragma once

#include <QString>

class QWidget;

namespace x11 {

// The name that the desktop shows for the minimised window and its task-bar entry:
// WM_ICON_NAME (a STRING, which ICCCM defines as Latin-1) and _NET_WM_ICON_NAME (UTF-8).
void SetIconName(QWidget& window, const QString& name);

// WM_CLASS: the instance and class names (Latin-1), which desktop entries match.
void SetClass(QWidget& window, const QString& instance, const QString& class_name);

// The desktop entry that the window belongs to: _GTK_APPLICATION_ID, which GNOME Shell
// matches to the entry, and _KDE_NET_WM_DESKTOP_FILE, which KWin reads. Qt 6.4's xcb
// platform sets neither.
void SetDesktopEntry(QWidget& window, const QString& entry);

}  // namespace x11
