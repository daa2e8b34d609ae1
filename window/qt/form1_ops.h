// SPDX-License-Identifier: MIT
// The window operations that the handlers use, carried out on the main window's controls.
// A class of its own rather than the window itself, so that the window's own members (Qt's
// close(), for one) never stand beside operations of the same name that do something else.
#pragma once

#include <array>
#include <cstddef>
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
  // The controls that the operations reach, by their ids: the window puts each one in
  // place while it builds them, before the first operation, and both reach them here.
  class Controls {
    // The one place where an id becomes an index.
    template <class Array, class Id>
    static auto& At(Array& controls, Id id) {
      return controls[static_cast<std::size_t>(id)];
    }

   public:
    widgets::Edit& EditOf(EditId id) const { return *At(edits_, id); }
    widgets::Label& LabelOf(LabelId id) const { return *At(labels_, id); }
    widgets::SpeedButton& SpeedButtonOf(SpeedButtonId id) const { return *At(speed_buttons_, id); }

    void Put(EditId id, widgets::Edit& edit) { At(edits_, id) = &edit; }
    void Put(LabelId id, widgets::Label& label) { At(labels_, id) = &label; }
    void Put(SpeedButtonId id, widgets::SpeedButton& button) { At(speed_buttons_, id) = &button; }

   private:
    std::array<widgets::Edit*, kEditCount> edits_{};
    std::array<widgets::Label*, kLabelCount> labels_{};
    std::array<widgets::SpeedButton*, kSpeedButtonCount> speed_buttons_{};
  };

  Form1Ops(QWidget& window, shell::TApplication& app) : window_(window), app_(app) {}

  Controls& controls() { return controls_; }

  std::string Text(EditId box) const override;
  void SetText(EditId box, const std::string& text) override;
  void SetCaption(LabelId label, const std::string& caption) override;
  void SetDown(SpeedButtonId button) override;
  void Beep() override;
  void Close() override;
  bool ShowHelpTopic(int context) override;

 private:
  QWidget& window_;
  shell::TApplication& app_;
  Controls controls_;
};
