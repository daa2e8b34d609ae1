// SPDX-License-Identifier: MIT
// Where a top-level window first appears, as the class library places a form: centred on
// the primary screen, the frame that the window manager draws included. The client area
// keeps the size it was drawn for on every desktop, and the frame goes around it, so the
// outer size is the client's plus the frame's extents. Those are asked of the window manager
// (X11) as soon as the window exists, and the rest of the start-up goes on meanwhile: by the
// first showing the answer is usually there, and where it is not, the window is placed
// again when it comes, or when the real extents of the framed window differ. Some window
// managers set the extents only a moment after the window is mapped and activated (mutter
// 48 through Xwayland, whose frames are drawn by a client of their own); they are waited for
// a little while, and on a busy machine they may come later still: then the window is
// placed again for them. The window is centred once, at its first showing; each later place
// is made only while the user and the window manager have left the window as it was put:
// not moved, resized, maximised or made full-screen, by the X server's and the window
// manager's word (x11::PlaceKeeper). Nothing of this blocks the window's thread: each answer
// arrives as an X event.
//
// The window calls Ask once it is built, BeforeShow from its setVisible(true), before Qt
// shows it, and AfterEvent from its event(), after handling the event.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <optional>

#include "x11/frame_extents.h"

class QEvent;
class QWidget;

namespace widgets {

class FirstShowPlacement {
 public:
  explicit FirstShowPlacement(QSize client) : client_(client) {}

  // Top-left corner of the frame of a window of `outer` size centred on a screen of size
  // `screen`; 0 where negative.
  static QPoint CentredOrigin(QSize screen, QSize outer);

  // Asks the window manager for the frame that it will draw (X11), without waiting.
  void Ask(QWidget& window);

  // At the first showing: the client size, and the frame's place centred on the primary
  // screen for the frame that the window manager has announced by then (none where it has
  // told nothing yet; its answer, should it come later, places the window again). Later
  // showings change nothing.
  void BeforeShow(QWidget& window);

  // Once the frame's real extents are known (a move or resize after the window manager
  // framed the window), centres the frame again if they differ from the announced ones. On
  // X11, where the announced extents stay on the window until the window manager sets the
  // real ones, other extents are waited for a while (x11::FrameWait) from the first activation;
  // after that the announced ones stand, or none where the window manager set none.
  // Elsewhere a frame still unknown at the first activation is taken to be none.
  void AfterEvent(QWidget& window, const QEvent& event);

 private:
  void FitFrame(QWidget& window, bool activating);
  void Fit(QWidget& window, QMargins real);
  static std::optional<QMargins> KnownFrame(QWidget& window);
  // The top-left corner of the frame centred on the primary screen.
  QPoint Origin(QMargins frame) const;
  void Centre(QWidget& window, QMargins frame);
  // Whether the user or the window manager has taken the window over since its first place;
  // then it is placed no more.
  bool TakenOver();

  QSize client_;
  QMargins assumed_;            // the frame that the first place was computed for
  bool placed_ = false;         // the first showing has placed the window
  bool fit_pending_ = false;    // the place still waits for the frame's real extents
  bool asked_ = false;          // the window manager was asked for the extents (X11)
  x11::FrameWait answer_wait_;  // its answer, while it has not come
  x11::FrameWait frame_wait_;   // the real extents, while they are waited for
  x11::LateFrameWatch late_;    // and any that come after that wait
  x11::PlaceKeeper keeper_;     // where the window was put, and whether it stands so
  // How long an answer to the request is waited for: a window manager answers at once, or
  // not at all.
  static constexpr int kAnswerMs = 500;
};

}  // namespace widgets
