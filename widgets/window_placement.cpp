#include "widgets/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "widgets/x11_window.h"

namespace platform {

QPoint FirstShowPlacement::CentredOrigin(QSize screen, QSize outer) {
  return QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                std::max(0, (screen.height() - outer.height()) / 2));
}

void FirstShowPlacement::BeforeShow(QWidget& window) {
  if (placed_) return;
  placed_ = true;
  fit_pending_ = true;
  window.resize(client_);
  assumed_ = RequestX11FrameExtents(window).value_or(QMargins());
  Centre(window, assumed_);
}

void FirstShowPlacement::AfterEvent(QWidget& window, const QEvent& event) {
  switch (event.type()) {
    case QEvent::Move:
    case QEvent::Resize:
      FitFrame(window, false);
      break;
    case QEvent::WindowActivate:
      FitFrame(window, true);
      break;
    default:
      break;
  }
}

void FirstShowPlacement::FitFrame(QWidget& window, bool activating) {
  if (!fit_pending_ || !window.isVisible()) return;
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  if (frame == client && !activating) return;
  fit_pending_ = false;
  const QMargins real(client.left() - frame.left(), client.top() - frame.top(),
                      frame.right() - client.right(), frame.bottom() - client.bottom());
  if (real != assumed_) Centre(window, real);
}

void FirstShowPlacement::Centre(QWidget& window, QMargins frame) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize outer = client_.grownBy(frame);
  const QPoint origin = screen->geometry().topLeft() + CentredOrigin(screen->geometry().size(), outer);
  // move() places the frame as far as the toolkit knows it, which is not at all while the
  // window manager has not framed the window yet; pos() tells how far that is.
  window.move(origin + QPoint(frame.left(), frame.top()) - (window.geometry().topLeft() - window.pos()));
}

}  // namespace platform
