// SPDX-License-Identifier: MIT
// Where the program's secondary windows (the error box, the help window) open: inside the
// work area of the screen, never under a panel, centred over the main window where there
// is one.
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

#include "x11/frame_extents.h"

class QEvent;

namespace shell {

// The top-left corner of a frame of `outer` size: centred over `over` (a frame; the work
// area itself where it is empty), then moved as little as keeps it inside `room`, the
// screen's work area. A frame larger than the room keeps its top-left corner in it.
QPoint PlaceInRoom(const QRect& room, QSize outer, const QRect& over);

// Places a secondary window at its showing, on the work area of the screen of the main
// window where that is shown: centred over the main window, or in the middle of the work
// area. Until the window manager has framed the window its frame is only announced or
// guessed; once the real one is known and differs, the window is placed again, as long as the
// user and the window manager have left it as it was put (x11::PlaceKeeper). Natively on
// Wayland the compositor places windows, and nothing moves.
//
// The window calls Place from its showEvent and AfterEvent from its event().
class WorkAreaPlacement {
 public:
  WorkAreaPlacement(const QWidget* main_window, bool centre_over_main)
      : main_window_(main_window), centre_over_main_(centre_over_main) {}

  // The frame that the window manager will draw around the window at this showing, as far
  // as it is known now: what it has told Qt, or else a title bar and thin borders.
  // On X11 the window manager is asked (once a showing, without waiting); its answer, when
  // it comes, places the window again.
  QMargins ExpectFrame(QWidget& window);
  void Place(QWidget& window);
  void AfterEvent(QWidget& window, const QEvent& event);

 private:
  // Looks at the frame's extents once more while the window is being placed.
  void Review(QWidget& window, bool activating);
  QPoint Target(const QWidget& window, QMargins frame) const;
  void PlaceFor(QWidget& window, QMargins frame);
  // Whether the user or the window manager has taken the window over: reshaped it (maximised,
  // full-screen, resized), or, where `moves` count, moved it too. Then it is placed no more.
  bool TakenOver(bool moves);
  // Places the window again for the frame `real` where that is not the one assumed, or
  // where the window manager put the window elsewhere.
  void Correct(QWidget& window, QMargins real);
  // Places the window again for extents that the window manager sets after the wait for them.
  void WatchLate(QWidget& window);

  QPointer<const QWidget> main_window_;
  bool centre_over_main_;
  QMargins assumed_;                   // the frame that the last place was computed for
  std::optional<QMargins> announced_;  // the window manager's estimate, where it gave one (X11)
  bool asked_ = false;                 // the estimate of this showing has been asked for
  bool requested_ = false;             // and the window manager was asked for it (X11)
  x11::FrameWait answer_wait_;         // its answer, while it has not come
  static constexpr int kAnswerMs = 500;
  bool pending_ = false;  // the window is still being placed
  bool waited_ = false;   // the wait for the real extents has begun (X11)
  x11::FrameWait frame_wait_;
  x11::LateFrameWatch late_;  // extents set after that wait
  x11::PlaceKeeper keeper_;   // where the window was put, and whether it stands so
  static constexpr int kCorrectionsMax = 3;
  static constexpr int kSettleMs = 1500;
  int corrections_ = 0;        // places made again for the same frame
  QSize size_;                 // the window's size when it was placed
  bool framed_ = false;        // the real frame is known
  QElapsedTimer since_place_;  // since the window was placed at its showing
};

}  // namespace shell
