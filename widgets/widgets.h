// SPDX-License-Identifier: MIT
// Widgets standing in for the class library's controls, over Qt: the edit box (edit.h), the
// static text (label.h), the group box (group_box.h), the push button (push_button.h), the
// speed button (speed_button.h) and the scrolling frame (scroll_frame.h); the look they are
// drawn in, in the desktop's colours (classic_look.h, default_font.h), what they tell
// screen readers (accessible.h, accessible_events.h), the bell (beep.h), pictures
// (picture_icon.h), and the window's placement and X11 properties (window_placement.h,
// x11_window.h).
#pragma once

class QApplication;

namespace widgets {

// Readies the application for these widgets, once, before the first is built: the look in
// the desktop's colours (ApplyDesktopLook) and the screen readers' interfaces
// (InstallAccessibleFactory).
void SetUpWidgets(QApplication& app);

}  // namespace widgets
