// SPDX-License-Identifier: MIT
#include "widgets/label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace widgets {

// Sizes a one-line text widget to its caption and paints with the flags it was measured with, so
// the drawn text and the bounds agree. Caption and font changes both end in AdjustBounds, which
// measures through CaptionSize.
QSize CaptionSize(const QFont& font, const QString& caption) {
  const bool nothing_drawn = caption.isEmpty() || caption == QStringLiteral("&");
  return QFontMetrics(font).size(kCaptionTextFlags, nothing_drawn ? QStringLiteral(" ") : caption);
}

Label::Label(QWidget* parent) : CaptionedWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
  AdjustBounds();
}

void Label::AdjustBounds() { resize(CaptionSize(font(), Caption())); }

void Label::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), kCaptionTextFlags, Caption());
}

void Label::changeEvent(QEvent* event) {
  // A new font changes the measured size while the caption stays the same, so CaptionChanged alone
  // would not cover it.
  if (event->type() == QEvent::FontChange) AdjustBounds();
  CaptionedWidget::changeEvent(event);
}

}  // namespace widgets
