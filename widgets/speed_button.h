// SPDX-License-Identifier: MIT
// A speed button as the class library has it: a button of our own painting that never
// takes the focus, with an optional picture and caption, and an exclusive group made of the
// speed buttons with the same non-zero group index and the same parent, of which exactly
// one is pressed ("down") at any time.
//
// Look: in the application's colours (the face in the button colour, the caption and the
// picture's black in the button's text colour); raised; pushed in while the left mouse
// button is held on it; pushed in with a checkered face while it is the pressed button of
// its group. On a pushed-in button the picture and caption move one pixel right and down.
// The colour of the picture's bottom-left pixel is its transparent colour: on a transparent
// button, and on the pressed button of the group, the face shows through those pixels;
// otherwise they are painted in the button face colour. Margin and spacing are 0: with the
// picture at the left, it touches the face's left edge and is centred vertically; with the
// picture at the top, the caption is centred horizontally and touches the face's top edge
// (below the picture).
//
// Since it never takes the focus, the keyboard reaches it through a key of its own
// (SetShortcut), which clicks it from wherever the focus is in its window.
//
// Screen readers see a checkable button, with that key as the binding of its press action
// (widgets/accessible.h).
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QPainterPath>
#include <QString>

#include "widgets/captioned_widget.h"

namespace widgets {

class SpeedButton : public CaptionedWidget {
  Q_OBJECT

 public:
  enum class Layout { GlyphLeft, GlyphTop };

  explicit SpeedButton(QWidget* parent = nullptr);

  // The picture, and the outline of its ink in the picture's pixels: drawn pixel for pixel
  // at the scale of 1, the outline filled smoothly at any other. Without an outline, the
  // pixels' own outline serves.
  void SetGlyph(const QImage& glyph, const QPainterPath& ink = {});
  void SetLayout(Layout layout);
  void SetTransparent(bool transparent);
  void SetGroupIndex(int index) { group_index_ = index; }

  // Sets the pressed state from the program: pressing releases the other buttons of the
  // group; the pressed button of a group cannot be released (the group is never all up);
  // a button of no group cannot stay pressed. Raises no click.
  void SetDown(bool down);
  bool Down() const { return down_; }

  // A click, as a completed left click of the mouse gives it: the button is pressed under
  // the group rules, then UserClicked is raised. Screen readers' press action and the
  // button's key come here.
  void Click();

  // The key that clicks the button while its window is the active one, whichever control
  // there has the focus (none: no key). The focus stays where it is.
  void SetShortcut(const QKeySequence& key);
  QKeySequence Shortcut() const { return shortcut_; }

 signals:
  // A user's click: the left mouse button pressed on the button and released over it. The
  // button is already pressed, and the others of its group released, when this is raised.
  void UserClicked();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class State { Up, Held, Exclusive };
  State CurrentState() const;
  void BeginPress(QMouseEvent* event);

  QImage glyph_;  // ARGB, its transparent colour turned fully transparent
  QPainterPath ink_;
  Layout layout_ = Layout::GlyphLeft;
  bool transparent_ = true;
  int group_index_ = 0;
  bool down_ = false;
  bool dragging_ = false;      // the left mouse button went down on the button
  bool mouse_inside_ = false;  // ... and the pointer is over it
  QKeySequence shortcut_;
  int shortcut_id_ = 0;  // Qt's id of the key, 0 for none
};

}  // namespace widgets
