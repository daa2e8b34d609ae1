// SPDX-License-Identifier: MIT
// A window's client area that scrolls once the window is made smaller than it.
#pragma once

#include <QWidget>

class QScrollArea;

namespace widgets {

// Fills itself with its client area, a plain widget that it never lets become smaller than
// the client's minimum size. Qt's scroll area, with its scroll bars and gesture
// recognisers, is built around the client the first time the frame is made smaller than
// that, and stays; a window that keeps its size never carries it. The keyboard focus, and
// the selection of a focused edit box, stay as they were when the scroll area comes.
class ScrollFrame : public QWidget {
 public:
  explicit ScrollFrame(QWidget* parent);

  // The client area, to hold the controls.
  QWidget* Client() const { return client_; }

  // As small as the scroll area lets a window become: the one scroll bar at its shortest
  // beside the other.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildScrollArea();

  QWidget* client_;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace widgets
