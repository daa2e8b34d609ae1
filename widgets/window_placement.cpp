#include "widgets/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

QPoint FirstShowPlacement::CentredOrigin(QSize screen, QSize outer) {
  return QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                std::max(0, (screen.height() - outer.height()) / 2));
}

void FirstShowPlacement::BeforeShow(QWidget& window) {
  if (placed_) return;
  placed_ = true;
  fit_pending_ = true;
  window.resize(outer_);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(CentredOrigin(screen->geometry().size(), outer_));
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
  if (frame == client) {
    if (activating) fit_pending_ = false;
    return;
  }
  fit_pending_ = false;
  window.resize(outer_ - (frame.size() - client.size()));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(CentredOrigin(screen->geometry().size(), outer_));
}

}  // namespace platform
