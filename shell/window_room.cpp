#include "shell/window_room.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "widgets/x11_window.h"

namespace platform {

QMargins ExpectedFrame(QWidget& window) {
  // The window manager's own word first: the toolkit's idea of the frame of a window that
  // is not framed yet may be anything.
  if (const auto announced = RequestX11FrameExtents(window)) return *announced;
  const QMargins known = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  if (!known.isNull()) return known;
  const int border = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
  return {border, title, border, border};
}

QPoint PlaceInRoom(const QRect& room, QSize outer, const QRect& over) {
  const QRect centre_on = over.isEmpty() ? room : over;
  const QPoint centred(centre_on.left() + (centre_on.width() - outer.width()) / 2,
                       centre_on.top() + (centre_on.height() - outer.height()) / 2);
  return {std::clamp(centred.x(), room.left(), std::max(room.left(), room.right() - outer.width() + 1)),
          std::clamp(centred.y(), room.top(), std::max(room.top(), room.bottom() - outer.height() + 1))};
}

void WorkAreaPlacement::Place(QWidget& window) {
  assumed_ = ExpectedFrame(window);
  pending_ = true;
  PlaceFor(window, assumed_);
}

void WorkAreaPlacement::PlaceFor(QWidget& window, QMargins frame) const {
  const bool over_main = main_window_ && main_window_->isVisible() && !main_window_->isMinimized();
  const QScreen* screen = over_main ? main_window_->screen() : window.screen();
  if (!screen) return;
  const QRect outer = window.geometry() + frame;
  const QPoint to = PlaceInRoom(screen->availableGeometry(), outer.size(),
                                over_main && centre_over_main_ ? main_window_->frameGeometry() : QRect());
  // move() places the frame as far as the toolkit knows it; pos() tells how far that is.
  if (to != outer.topLeft())
    window.move(to + QPoint(frame.left(), frame.top()) - (window.geometry().topLeft() - window.pos()));
}

void WorkAreaPlacement::AfterEvent(QWidget& window, const QEvent& event) {
  if (!pending_ || !window.isVisible()) return;
  switch (event.type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
      break;
    default:
      return;
  }
  // The frame that the window manager has set on the framed window, or else the one that
  // the toolkit has learnt; a window that is active and has neither has no frame.
  QMargins real = X11FrameExtents(window).value_or(QMargins());
  if (real.isNull() && window.windowHandle()) real = window.windowHandle()->frameMargins();
  if (real.isNull() && event.type() != QEvent::WindowActivate) return;
  pending_ = false;
  if (real != assumed_) PlaceFor(window, real);
}

}  // namespace platform
