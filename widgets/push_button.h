// SPDX-License-Identifier: MIT
// A push button as the class library has it: besides the mouse and the space bar, Enter
// clicks the button that has the focus (no button of the window is its default button).
#pragma once

#include <QPushButton>

namespace widgets {

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(QWidget* parent = nullptr);

  // The caption with its "&" accelerator mark, as the other captioned controls give it.
  QString Caption() const { return text(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace widgets
