// SPDX-License-Identifier: MIT
#include "widgets/scroll_frame.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>

namespace widgets {

ScrollFrame::ScrollFrame(QWidget* parent) : QWidget(parent), client_(new QWidget(this)) {}

QSize ScrollFrame::minimumSizeHint() const {
  // A scroll bar at its shortest holds its two arrow buttons, as long as it is thick, and
  // the smallest slider.
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int side = 3 * thickness + style()->pixelMetric(QStyle::PM_ScrollBarSliderMin);
  return {side, side};
}

void ScrollFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize needed = client_->minimumSize();
  if (!scroll_ && (width() < needed.width() || height() < needed.height())) BuildScrollArea();
  if (scroll_) {
    scroll_->setGeometry(rect());
  } else {
    client_->setGeometry(rect());
  }
}

void ScrollFrame::BuildScrollArea() {
  // Moving the client hides it for a moment, which would pass the focus on and clear an
  // edit box's selection: the focus waits on the frame meanwhile, and leaves and comes
  // back with the reason that keeps a selection as it is.
  QWidget* focus = QApplication::focusWidget();
  if (focus && !client_->isAncestorOf(focus)) focus = nullptr;
  if (focus) setFocus(Qt::PopupFocusReason);

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(client_);
  scroll_->setGeometry(rect());
  scroll_->show();

  if (focus) focus->setFocus(Qt::PopupFocusReason);
}

}  // namespace widgets
