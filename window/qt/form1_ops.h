// SPDX-License-Identifier: MIT
// The window operations that the handlers use, carried out on the main window's controls.
// A class of its own rather than the window itself, so that the window's own members (Qt's
// close(), for one) never stand beside operations of the same name that do something else.
#pragma once

#include <array>
#include <string>

#include "window/window_ops.h"

class QWidget;

namespace shell {
class TApplication;
}  // namespace shell
namespace widgets {
class Edit;
class Label;
class SpeedButton;
}  // namespace widgets

class Form1Ops : public WindowOps {
 public:
  // The controls by their ids; each array is filled before the first operation.
  struct Controls {
    std::array<widgets::Edit*, kEditCount> edits{};
    std::array<widgets::Label*, kLabelCount> labels{};
    std::array<widgets::SpeedButton*, kSpeedButtonCount> speed_buttons{};
  };

  Form1Ops(QWidget& window, shell::TApplication& app) : window_(window), app_(app) {}

  Controls& controls() { return controls_; }

  std::string Text(EditId box) const override;
  void SetText(EditId box, const std::string& text) override;
  void SetCaption(LabelId label, const std::string& caption) override;
  void SetDown(SpeedButtonId button) override;
  void Beep() override;
  WindowHandle Handle() const override;
  void Close() override;
  bool ShowHelpTopic(int context) override;

 private:
  widgets::Edit& EditOf(EditId id) const { return *controls_.edits[static_cast<std::size_t>(id)]; }

  QWidget& window_;
  shell::TApplication& app_;
  Controls controls_;
};
