// The main window on screen: TForm1's controls as Qt widgets, laid out as the window's
// definition says, implementing the window operations that the handlers use.
#pragma once

#include <QWidget>

#include "window/tform1.h"
#include "window/window_ops.h"

namespace platform {
class TApplication;
}

class Form1Window : public QWidget, public WindowOps {
  Q_OBJECT

 public:
  // Builds the window with all its controls and their initial values, still hidden.
  explicit Form1Window(platform::TApplication& app, QWidget* parent = nullptr);
  ~Form1Window() override;

  // Binds the event table to the handlers of `form`; every handler runs through the
  // application's guard.
  void Bind(TForm1& form);

  // WindowOps
  std::string Text(EditId box) const override;
  void SetText(EditId box, const std::string& text) override;
  void SetCaption(LabelId label, const std::string& caption) override;
  void SetDown(SpeedButtonId button) override;
  void Beep() override;
  WindowHandle Handle() const override;
  void Close() override;
  bool ShowHelpTopic(int context) override;
};
