// SPDX-License-Identifier: MIT
// The main window on screen: TForm1's controls as Qt widgets, laid out as the window's
// definition says, with the window operations that the handlers use carried out on them.
#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <memory>

#include "widgets/window_placement.h"
#include "window/qt/form1_ops.h"
#include "window/tform1.h"

// The controls and the application are declared with the window operations (form1_ops.h).
class Form1Window : public QWidget {
  Q_OBJECT

 public:
  // Builds the window with all its controls and their initial values, still hidden.
  explicit Form1Window(shell::TApplication& app, QWidget* parent = nullptr);
  ~Form1Window() override;

  // Binds the event table to the handlers of `form`; every handler runs through the
  // application's guard.
  void Bind(TForm1& form);

  // The operations on this window that the handlers use.
  WindowOps& Ops() { return ops_; }

  // The window's client area, in pixels at 96 dpi: what the classic frame of 4-pixel
  // borders and a 19-pixel title bar leaves of the outer size 294 by 408 that the layout was
  // drawn for. Every desktop's frame goes around it, whatever its size.
  static constexpr QSize kClientSize{286, 381};

  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void FirstActivation();
  TObject* SenderOf(QWidget* control);

  shell::TApplication& app_;
  QWidget* client_ = nullptr;
  // The operations, and the controls by their ids, filled from the name tables, whose order
  // the build checks.
  Form1Ops ops_;
  QWidget* first_focus_ = nullptr;
  TForm1* form_ = nullptr;
  // The objects handed to the handlers as the sender of each control's events.
  std::map<QWidget*, std::unique_ptr<TObject>> senders_;
  widgets::FirstShowPlacement placement_{kClientSize};
  bool activated_ = false;  // the first activation has happened
};
