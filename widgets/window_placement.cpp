// SPDX-License-Identifier: MIT
#include "widgets/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "x11/connection.h"
#include "x11/frame_extents.h"

namespace widgets {

QPoint FirstShowPlacement::CentredOrigin(QSize screen, QSize outer) {
  return QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                std::max(0, (screen.height() - outer.height()) / 2));
}

void FirstShowPlacement::Ask(QWidget& window) {
  if (!asked_ && !placed_) asked_ = x11::AskFrameExtents(window);
}

void FirstShowPlacement::BeforeShow(QWidget& window) {
  if (placed_) return;
  if (!asked_) Ask(window);
  placed_ = true;
  fit_pending_ = true;
  keeper_.Start(window);
  window.resize(client_);
  const auto announced = asked_ ? x11::FrameExtents(window) : std::nullopt;
  assumed_ = announced.value_or(QMargins());
  Centre(window, assumed_);
  if (asked_ && !announced) {
    // The answer is still on its way: the window is placed again when it comes.
    answer_wait_.Start(
        window, std::nullopt,
        [this, &window](std::optional<QMargins> answer) {
          if (!fit_pending_) return;
          if (answer && *answer != assumed_) {
            if (TakenOver()) return;
            assumed_ = *answer;
            Centre(window, assumed_);
          }
          // An activation while the answer was awaited started nothing.
          if (window.isVisible() && window.isActiveWindow()) FitFrame(window, true);
        },
        kAnswerMs);
  }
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

std::optional<QMargins> FirstShowPlacement::KnownFrame(QWidget& window) {
  // What Qt has learnt of the frame, which is nothing while frame and client still
  // coincide.
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  if (frame == client) return std::nullopt;
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

void FirstShowPlacement::FitFrame(QWidget& window, bool activating) {
  if (!fit_pending_ || !window.isVisible() || frame_wait_.Active() || answer_wait_.Active()) return;
  if (x11::OnX11()) {
    // The window manager's own word. Until it has framed the window the property may still
    // hold its estimate, so only other extents tell that the frame is known; from the
    // first activation on they are waited for a while.
    const auto set = x11::FrameExtents(window);
    if (set && *set != assumed_) {
      Fit(window, *set);
    } else if (activating) {
      // By the wait's end the estimate was right, or a window manager that has set nothing
      // draws no frame.
      frame_wait_.Start(window, assumed_, [this, &window](std::optional<QMargins> real) {
        Fit(window, real.value_or(QMargins()));
      });
    }
  } else if (const auto real = KnownFrame(window)) {
    Fit(window, *real);
  } else if (activating) {
    Fit(window, QMargins());
  }
}

void FirstShowPlacement::Fit(QWidget& window, QMargins real) {
  fit_pending_ = false;
  if (TakenOver()) return;
  if (real != assumed_) Centre(window, real);
  assumed_ = real;
  if (!x11::OnX11()) return;
  late_.Start(window, real, [this, &window](QMargins frame) {
    if (TakenOver()) return false;
    assumed_ = frame;
    Centre(window, frame);
    return true;
  });
}

bool FirstShowPlacement::TakenOver() {
  if (!keeper_.Touched()) return false;
  // As the user or the window manager left it: nothing more is waited for.
  fit_pending_ = false;
  answer_wait_.Stop();
  frame_wait_.Stop();
  late_.Stop();
  return true;
}

QPoint FirstShowPlacement::Origin(QMargins frame) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return screen->geometry().topLeft() + CentredOrigin(screen->geometry().size(), client_.grownBy(frame));
}

void FirstShowPlacement::Centre(QWidget& window, QMargins frame) {
  if (!QGuiApplication::primaryScreen()) return;
  const QPoint origin = Origin(frame);
  keeper_.Placing(QRect(origin + QPoint(frame.left(), frame.top()), client_), frame);
  // move() places the frame as far as Qt knows it, which is not at all while the
  // window manager has not framed the window yet; pos() tells how far that is.
  window.move(origin + QPoint(frame.left(), frame.top()) - (window.geometry().topLeft() - window.pos()));
}

}  // namespace widgets
