// SPDX-License-Identifier: MIT
// The real main window bound to the real handlers, with the beep counted instead of
// sounded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <functional>
#include <utility>

#include "shell/application.h"
#include "widgets/beep.h"
#include "window/qt/form1_window.h"
#include "window/tform1.h"

// Drags `text` onto `target` and drops it at `at`, as the window system delivers a drop from
// another program: enter, move, drop.
inline void DropText(QWidget* target, QPoint at, const QString& text) {
  QMimeData data;
  data.setText(text);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    window.Bind(form);
    previous_beep_ = widgets::SetBeepHandler([this] { ++beeps; });
  }
  ~WindowTest() override { widgets::SetBeepHandler(std::move(previous_beep_)); }

  template <typename T = QWidget>
  T* Control(const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control) ADD_FAILURE() << "no control " << name;
    return control;
  }

  // Shows the window and makes it the application's active window, as the window system
  // does at the first showing.
  void ShowAndActivate() {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }

  Form1Window window{*shell::Application};
  TForm1 form{window.Ops()};
  int beeps = 0;

 private:
  std::function<void()> previous_beep_;
};
