// SPDX-License-Identifier: MIT
#include "widgets/speed_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "widgets/accessible_events.h"
#include "widgets/label.h"
#include "widgets/picture_icon.h"

namespace widgets {

namespace {

// The 8 by 8 pattern of the pressed button's face: button face and highlight alternating.
QBrush CheckerBrush(const QPalette& palette) {
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pattern.setPixel(
          x, y, ((x + y) % 2 == 0 ? palette.color(QPalette::Button) : palette.color(QPalette::Light)).rgb());
  return QBrush(pattern);
}

// A 3-D edge one pixel wide: `top_left` on the top and left lines, `bottom_right` on the
// others.
void DrawEdge(QPainter& painter, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
  painter.setPen(top_left);
  painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
  painter.drawLine(r.left(), r.top(), r.right(), r.top());
  painter.setPen(bottom_right);
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : CaptionedWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpeedButton::SetGlyph(const QImage& glyph, const QPainterPath& ink) {
  if (glyph.isNull()) {
    glyph_ = QImage();
    ink_ = QPainterPath();
  } else {
    const QRgb transparent_colour = glyph.pixel(0, glyph.height() - 1);
    ink_ = ink.isEmpty() ? PixelOutline(glyph, transparent_colour) : ink;
    glyph_ = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < glyph_.height(); ++y)
      for (int x = 0; x < glyph_.width(); ++x)
        if (glyph_.pixel(x, y) == transparent_colour) glyph_.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  update();
}

void SpeedButton::SetLayout(Layout layout) {
  layout_ = layout;
  update();
}

void SpeedButton::SetTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

void SpeedButton::SetDown(bool down) {
  if (group_index_ == 0) down = false;
  if (down == down_) return;
  if (down_) return;  // the group can never be all up
  down_ = true;
  if (QWidget* parent = parentWidget()) {
    for (SpeedButton* other : parent->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->group_index_ == group_index_ && other->down_) {
        other->down_ = false;
        other->update();
        NotifyAccessibleCheckedChanged(other);
      }
    }
  }
  update();
  NotifyAccessibleCheckedChanged(this);
}

void SpeedButton::Click() {
  SetDown(true);
  emit UserClicked();
}

void SpeedButton::SetShortcut(const QKeySequence& key) {
  if (shortcut_id_ != 0) releaseShortcut(shortcut_id_);
  shortcut_ = key;
  shortcut_id_ = key.isEmpty() ? 0 : grabShortcut(key, Qt::WindowShortcut);
}

bool SpeedButton::event(QEvent* event) {
  // Qt sends the key only while the window is active and the button visible and enabled,
  // as a click of the mouse needs too; a modal box keeps the window inactive.
  if (event->type() == QEvent::Shortcut && shortcut_id_ != 0 &&
      static_cast<QShortcutEvent*>(event)->shortcutId() == shortcut_id_) {
    Click();
    return true;
  }
  return CaptionedWidget::event(event);
}

SpeedButton::State SpeedButton::CurrentState() const {
  if (down_) return State::Exclusive;
  if (dragging_ && mouse_inside_) return State::Held;
  return State::Up;
}

void SpeedButton::BeginPress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  mouse_inside_ = true;
  update();
}

void SpeedButton::mousePressEvent(QMouseEvent* event) { BeginPress(event); }

// Each click of a double click counts: the second press arrives as a double-click event.
void SpeedButton::mouseDoubleClickEvent(QMouseEvent* event) { BeginPress(event); }

void SpeedButton::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != mouse_inside_) {
    mouse_inside_ = inside;
    update();
  }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  const bool click = rect().contains(event->position().toPoint());
  mouse_inside_ = false;
  update();
  if (click) Click();
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const State state = CurrentState();
  const bool pushed = state != State::Up;
  QRect face = rect();
  painter.fillRect(face, pal.color(QPalette::Button));

  // The frame: two edges, raised or sunken.
  if (pushed) {
    DrawEdge(painter, face, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
    DrawEdge(painter, face.adjusted(1, 1, -1, -1), pal.color(QPalette::Dark), pal.color(QPalette::Midlight));
  } else {
    DrawEdge(painter, face, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    DrawEdge(painter, face.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
  }
  face.adjust(2, 2, -2, -2);
  // Where the lit edge is the text's own colour (high contrast), a pattern of it would
  // hide the picture: the pressed button shows by its edges alone.
  if (state == State::Exclusive && pal.color(QPalette::Light) != pal.color(QPalette::ButtonText))
    painter.fillRect(face, CheckerBrush(pal));
  const int offset = pushed ? 1 : 0;

  // Placement with margin 0 and spacing 0; "(n + 1) / 2" centres as the class library does.
  const QSize glyph_size = glyph_.size();
  const QSize text_size = Caption().isEmpty() ? QSize(0, 0) : CaptionSize(font(), Caption());
  QPoint glyph_pos;
  QPoint text_pos;
  if (layout_ == Layout::GlyphLeft) {
    glyph_pos = QPoint(0, (face.height() - glyph_size.height() + 1) / 2);
    text_pos = QPoint(glyph_size.width(), (face.height() - text_size.height() + 1) / 2);
  } else {
    glyph_pos = QPoint((face.width() - glyph_size.width() + 1) / 2, 0);
    text_pos = QPoint((face.width() - text_size.width() + 1) / 2, glyph_size.height());
  }
  const QPoint origin = face.topLeft() + QPoint(offset, offset);

  if (!glyph_.isNull()) {
    const QRect glyph_rect(origin + glyph_pos, glyph_size);
    if (!transparent_ && state != State::Exclusive) painter.fillRect(glyph_rect, pal.color(QPalette::Button));
    const QColor ink = pal.color(QPalette::ButtonText);
    // At the scale of 1 the picture as it is stored; at any other its shape, which a
    // picture enlarged by a fraction would distort with doubled rows and columns.
    if (painter.deviceTransform().type() <= QTransform::TxTranslate)
      painter.drawImage(glyph_rect.topLeft(), Inked(glyph_, ink));
    else
      FillOutline(painter, ink_, glyph_rect.topLeft(), ink);
  }
  if (!Caption().isEmpty()) {
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(QRect(origin + text_pos, text_size), kCaptionTextFlags, Caption());
  }
}

}  // namespace widgets
