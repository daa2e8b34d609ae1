// SPDX-License-Identifier: MIT
// The names by which an X11 desktop shows and matches the program's top-level window, given
// in the program's own terms: Windows-1252 texts and the application's desktop file name.
// The properties themselves are set by x11/window_properties.h; off X11 nothing happens.
// Call them before the window is first shown, so that the window manager sees them at
// mapping.
#pragma once

#include <string>

class QWidget;

namespace widgets {

// The name that the desktop shows for the minimised window and its task-bar entry.
// `name` is Windows-1252.
void SetX11IconName(QWidget& window, const std::string& name);

// WM_CLASS: the instance and class names (Windows-1252), which desktop entries match.
void SetX11Class(QWidget& window, const std::string& instance, const std::string& class_name);

// The desktop entry that the window belongs to: the application's desktop file name
// (QGuiApplication::desktopFileName). Nothing is set while the application has none.
void SetX11DesktopEntry(QWidget& window);

}  // namespace widgets
