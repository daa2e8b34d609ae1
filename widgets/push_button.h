// A push button as the class library has it: besides the mouse and the space bar, Enter
// clicks the button that has the focus (no button of the window is its default button).
#pragma once

#include <QPushButton>

namespace platform {

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace platform
