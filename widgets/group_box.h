// SPDX-License-Identifier: MIT
// A group box as the class library draws it: an etched frame whose top line runs through
// the middle of the caption's line, interrupted over the caption's whole width, blanks
// included. The box is the parent of its contents, which are placed from its top-left
// corner. It never takes the focus. Screen readers see a grouping named by the caption
// (widgets/accessible.h).
#pragma once

#include "widgets/captioned_widget.h"

namespace widgets {

class GroupBox : public CaptionedWidget {
  Q_OBJECT

 public:
  explicit GroupBox(QWidget* parent = nullptr);

  // Left edge of the caption, from the box's left edge.
  static constexpr int kCaptionLeft = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
