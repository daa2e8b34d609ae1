// SPDX-License-Identifier: MIT
#include "shell/window_room.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "x11/connection.h"
#include "x11/frame_extents.h"

namespace shell {

namespace {

// A title bar and thin borders, where nobody tells the frame.
QMargins GuessedFrame(QWidget& window) {
  const QMargins known = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  if (!known.isNull()) return known;
  const int border = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
  return {border, title, border, border};
}

}  // namespace

QPoint PlaceInRoom(const QRect& room, QSize outer, const QRect& over) {
  const QRect centre_on = over.isEmpty() ? room : over;
  const QPoint centred(centre_on.left() + (centre_on.width() - outer.width()) / 2,
                       centre_on.top() + (centre_on.height() - outer.height()) / 2);
  return {std::clamp(centred.x(), room.left(), std::max(room.left(), room.right() - outer.width() + 1)),
          std::clamp(centred.y(), room.top(), std::max(room.top(), room.bottom() - outer.height() + 1))};
}

QMargins WorkAreaPlacement::ExpectFrame(QWidget& window) {
  // The window manager's own word first: Qt's idea of the frame of a window that
  // is not framed yet may be anything. Its answer to the request comes later; a window
  // already on the screen has its real extents.
  if (!asked_) {
    requested_ = x11::AskFrameExtents(window);
    announced_ = requested_ || !window.isVisible() ? std::nullopt : x11::FrameExtents(window);
    asked_ = true;
  }
  return announced_ ? *announced_ : GuessedFrame(window);
}

void WorkAreaPlacement::Place(QWidget& window) {
  assumed_ = ExpectFrame(window);
  asked_ = false;  // a later showing asks again
  pending_ = true;
  waited_ = false;
  corrections_ = 0;
  framed_ = false;
  size_ = window.size();
  since_place_.start();
  frame_wait_.Stop();
  late_.Stop();
  keeper_.Start(window);
  PlaceFor(window, assumed_);
  if (!requested_) return;
  answer_wait_.Start(
      window, std::nullopt,
      [this, &window](std::optional<QMargins> answer) {
        announced_ = answer;
        if (!pending_ || !window.isVisible()) return;
        // Placed for the announced frame, in place of the guessed one; not a correction.
        if (answer && !framed_ && *answer != assumed_) {
          if (TakenOver(true)) return;
          assumed_ = *answer;
          PlaceFor(window, assumed_);
        }
        Review(window, window.isActiveWindow());
      },
      kAnswerMs);
}

QPoint WorkAreaPlacement::Target(const QWidget& window, QMargins frame) const {
  const bool over_main = main_window_ && main_window_->isVisible() && !main_window_->isMinimized();
  const QScreen* screen = over_main ? main_window_->screen() : window.screen();
  // The size it was placed with: Qt may still report an earlier one for a moment.
  const QRect outer = QRect(window.geometry().topLeft(), size_) + frame;
  if (!screen) return outer.topLeft();
  return PlaceInRoom(screen->availableGeometry(), outer.size(),
                     over_main && centre_over_main_ ? main_window_->frameGeometry() : QRect());
}

void WorkAreaPlacement::PlaceFor(QWidget& window, QMargins frame) {
  const QPoint to = Target(window, frame);
  keeper_.Placing(QRect(to + QPoint(frame.left(), frame.top()), size_), frame);
  // move() places the frame as far as Qt knows it; pos() tells how far that is.
  if (to != (window.geometry() + frame).topLeft())
    window.move(to + QPoint(frame.left(), frame.top()) - (window.geometry().topLeft() - window.pos()));
}

void WorkAreaPlacement::AfterEvent(QWidget& window, const QEvent& event) {
  if (!pending_ || !window.isVisible()) return;
  // A window manager may still move a window a moment after it framed it (KWin through
  // Xwayland does, by the difference of its frames); later moves are the user's.
  if (framed_ && since_place_.hasExpired(kSettleMs) && !frame_wait_.Active()) {
    pending_ = false;
    return;
  }
  switch (event.type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
      break;
    default:
      return;
  }
  // Qt's xcb platform may still report a size that the window had before it was shown (the
  // X server's word on a configuration that the window has since left): a place computed
  // for it would be wrong.
  if (window.size() != size_) return;
  // The window manager's answer to the request comes first.
  if (answer_wait_.Active()) return;
  Review(window, event.type() == QEvent::WindowActivate);
}

void WorkAreaPlacement::Review(QWidget& window, bool activating) {
  // On X11 the frame that the window manager has set on the framed window; elsewhere the
  // one that Qt has learnt. A window that is active and has none has no frame.
  QMargins real;
  if (x11::OnX11()) {
    const auto set = x11::FrameExtents(window);
    if (!waited_ && (!set || set == announced_)) {
      // A window manager may set the extents, or replace its estimate, a moment after the
      // window is mapped and activated, with no event after them; they are waited for. One
      // that frames nothing never sets them, and the window is taken to have no frame.
      waited_ = true;
      frame_wait_.Start(window, announced_, [this, &window](std::optional<QMargins> got) {
        if (pending_ && window.isVisible()) Correct(window, got.value_or(QMargins()));
      });
    }
    if (!set) return;
    real = *set;
  } else if (window.windowHandle()) {
    real = window.windowHandle()->frameMargins();
    if (real.isNull() && !activating) return;
  }
  Correct(window, real);
}

void WorkAreaPlacement::WatchLate(QWidget& window) {
  late_.Start(window, assumed_, [this, &window](QMargins frame) {
    if (TakenOver(true)) return false;
    assumed_ = frame;
    PlaceFor(window, frame);
    return true;
  });
}

bool WorkAreaPlacement::TakenOver(bool moves) {
  if (!(moves ? keeper_.Touched() : keeper_.Reshaped())) return false;
  pending_ = false;
  answer_wait_.Stop();
  frame_wait_.Stop();
  late_.Stop();
  return true;
}

void WorkAreaPlacement::Correct(QWidget& window, QMargins real) {
  framed_ = true;
  if (real != assumed_) {
    // Placed again for each frame that the window manager sets in turn: an estimate of
    // nothing, then the real one (mutter's frames client through Xwayland).
    if (TakenOver(true)) return;
    assumed_ = real;
    PlaceFor(window, real);
  } else if (Target(window, real) != (window.geometry() + real).topLeft() && corrections_ < kCorrectionsMax) {
    // The window manager put the window elsewhere: placed again a few times at most, so that
    // one that insists has its way. Such a move is the window manager's answer to a place,
    // not the user's: only a window maximised or resized meanwhile is left as it is.
    if (TakenOver(false)) return;
    ++corrections_;
    PlaceFor(window, real);
  } else if (late_.Active()) {
    return;
  }
  WatchLate(window);
}

}  // namespace shell
