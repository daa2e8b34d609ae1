// SPDX-License-Identifier: MIT
#include "widgets/push_button.h"

#include <QKeyEvent>

namespace widgets {

// Enter clicks the focused button from the key handler itself, so Qt's default-button handling is
// switched off here.
PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Keypad Enter carries KeypadModifier, which is masked out; Ctrl+Enter still goes to
  // QPushButton.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace widgets
