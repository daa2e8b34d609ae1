// SPDX-License-Identifier: MIT
// The events by which the widgets of this layer tell an active screen reader what changed;
// what a screen reader sees of each widget is the factory's (accessible.h).
#pragma once

class QWidget;

namespace widgets {

// Tells an active screen reader that the widget's name changed.
void NotifyAccessibleNameChanged(QWidget* widget);

// Tells an active screen reader that the widget's checked and pressed states changed.
void NotifyAccessibleCheckedChanged(QWidget* widget);

}  // namespace widgets
