// Where a top-level window first appears, as the class library places a form: centred on
// the primary screen with a given outer size, the frame that the window manager draws
// included. The frame's extents are known only once the window manager has framed the
// window, so the size is corrected once they are.
//
// The window calls BeforeShow from its setVisible(true), before the toolkit shows it, and
// AfterEvent from its event(), after handling the event.
#pragma once

#include <QPoint>
#include <QSize>

class QEvent;
class QWidget;

namespace platform {

class FirstShowPlacement {
 public:
  explicit FirstShowPlacement(QSize outer) : outer_(outer) {}

  // Top-left corner of the frame of a window of `outer` size centred on a screen of size
  // `screen`; 0 where negative.
  static QPoint CentredOrigin(QSize screen, QSize outer);

  // At the first showing: the whole outer size for the client, until the frame is known,
  // and the centred place on the primary screen. Later showings change nothing.
  void BeforeShow(QWidget& window);

  // Makes the outer size, frame included, the window's size once the frame's extents are
  // known (a move or resize after the window manager framed it), keeping the frame's
  // top-left corner where the first showing put it. A frame still unknown at the first
  // activation is taken to be none.
  void AfterEvent(QWidget& window, const QEvent& event);

 private:
  void FitFrame(QWidget& window, bool activating);

  QSize outer_;
  bool placed_ = false;       // the first showing has placed the window
  bool fit_pending_ = false;  // the outer size still waits for the frame's extents
};

}  // namespace platform
