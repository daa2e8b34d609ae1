// SPDX-License-Identifier: MIT
#include "widgets/group_box.h"

#include <QFontMetrics>
#include <QPainter>

#include "widgets/label.h"

namespace widgets {

GroupBox::GroupBox(QWidget* parent) : CaptionedWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const int line = QFontMetrics(font()).height();
  const int top = line / 2 - 1;
  const int w = width();
  const int h = height();

  // The etched frame: a light rectangle one pixel right and down of a shadow rectangle.
  // QPainter's outline of drawRect(x, y, w, h) covers x..x+w and y..y+h.
  painter.setPen(pal.color(QPalette::Light));
  painter.drawRect(1, top + 1, w - 2, h - top - 2);
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawRect(0, top, w - 2, h - top - 2);

  if (Caption().isEmpty()) return;
  const QSize size = CaptionSize(font(), Caption());
  const QRect caption_rect(kCaptionLeft, 0, size.width(), line);
  painter.fillRect(caption_rect, pal.color(QPalette::Window));
  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawText(caption_rect, kCaptionTextFlags, Caption());
}

}  // namespace widgets
