// SPDX-License-Identifier: MIT
#include "widgets/accessible_events.h"

#include <QAccessible>
#include <QWidget>

namespace widgets {

void NotifyAccessibleNameChanged(QWidget* widget) {
  // Without a screen reader nothing listens: no interface is made just for the event.
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleCheckedChanged(QWidget* widget) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.checked = true;
  changed.pressed = true;
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace widgets
