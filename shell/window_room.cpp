#include "shell/window_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace platform {

QMargins ExpectedFrame(const QWidget& window) {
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

void PlaceInWorkArea(QWidget& window, const QWidget* main_window, bool centre_over_main) {
  const bool over_main = main_window && main_window->isVisible() && !main_window->isMinimized();
  const QScreen* screen = over_main ? main_window->screen() : window.screen();
  if (!screen) return;
  const QMargins frame = ExpectedFrame(window);
  const QRect outer = window.geometry() + frame;
  const QPoint to = PlaceInRoom(screen->availableGeometry(), outer.size(),
                                over_main && centre_over_main ? main_window->frameGeometry() : QRect());
  // move() places the frame as far as the toolkit knows it; pos() tells how far that is.
  if (to != outer.topLeft())
    window.move(to + QPoint(frame.left(), frame.top()) - (window.geometry().topLeft() - window.pos()));
}

}  // namespace platform
