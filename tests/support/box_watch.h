// SPDX-License-Identifier: MIT
// Drives a modal message box from inside its own event loop: while the box is open, `step`
// is called with it every few milliseconds until it returns true, and then the box's OK
// button is clicked. A box still open after the deadline is closed all the same, so that
// a failing test never hangs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class BoxWatch {
 public:
  explicit BoxWatch(std::function<bool(QMessageBox&)> step = {}) : step_(std::move(step)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }

  // What the box showed when it was first seen.
  bool seen = false;
  bool timed_out = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat text_format = Qt::AutoText;
  Qt::WindowModality modality = Qt::NonModal;
  QList<QAbstractButton*>::size_type button_count = 0;
  bool only_ok = false;

 private:
  static QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
    return nullptr;
  }

  void Tick() {
    QMessageBox* box = OpenBox();
    if (box == nullptr) return;
    if (!seen) {
      seen = true;
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      text_format = box->textFormat();
      modality = box->windowModality();
      button_count = box->buttons().size();
      only_ok = button_count == 1 && box->button(QMessageBox::Ok) != nullptr;
    }
    const bool done = !step_ || step_(*box);
    timed_out = !done && clock_.elapsed() > 15000;
    if (done || timed_out) {
      timer_.stop();
      if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
      else
        box->reject();
    }
  }

  std::function<bool(QMessageBox&)> step_;
  QTimer timer_;
  QElapsedTimer clock_;
};
