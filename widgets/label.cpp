#include "widgets/label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "widgets/accessible_events.h"

namespace platform {

QSize CaptionSize(const QFont& font, const QString& caption) {
  const bool nothing_drawn = caption.isEmpty() || caption == QStringLiteral("&");
  return QFontMetrics(font).size(kCaptionTextFlags, nothing_drawn ? QStringLiteral(" ") : caption);
}

Label::Label(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
  AdjustBounds();
}

void Label::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  AdjustBounds();
  update();
  NotifyAccessibleNameChanged(this);
}

void Label::AdjustBounds() { resize(CaptionSize(font(), caption_)); }

void Label::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), kCaptionTextFlags, caption_);
}

void Label::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) AdjustBounds();
  QWidget::changeEvent(event);
}

}  // namespace platform
