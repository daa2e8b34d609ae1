// SPDX-License-Identifier: MIT
#include "widgets/picture_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <algorithm>
#include <utility>

namespace widgets {
namespace {

// Shows small pictures at other sizes in two separate ways. An icon engine keeps one picture and
// scales it on each request, which painting and size queries both go through. For drawing outside
// icons, PixelOutline turns the pixels that differ from the ground into a path, FillOutline fills
// such a path snapped to device pixels, and Inked recolours the picture itself.
class PictureIconEngine : public QIconEngine {
 public:
  PictureIconEngine(QImage picture, QList<QSize> sizes)
      : picture_(std::move(picture)), sizes_(std::move(sizes)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (sizes_.isEmpty() || size.isEmpty()) return {};
    // The smallest size offered that covers the one asked for, else the largest.
    QSize made = sizes_.back();
    // Relies on the ascending order PictureIcon sorts into. With 16, 32 and 48 offered, a request
    // for 24 picks 32 and is shrunk below; one for 64 finds none and gets 48, not enlarged.
    for (const QSize& offered : sizes_) {
      if (offered.width() >= size.width() && offered.height() >= size.height()) {
        made = offered;
        break;
      }
    }
    QPixmap pixmap = QPixmap::fromImage(picture_.scaled(made, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (const QSize fitted = made.boundedTo(size); fitted != made)
      pixmap = pixmap.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return pixmap(size, mode, state).size();
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
  QIconEngine* clone() const override { return new PictureIconEngine(*this); }
  QString key() const override { return QStringLiteral("PictureIconEngine"); }

 private:
  QImage picture_;
  QList<QSize> sizes_;  // smallest first
};

}  // namespace

QPainterPath PixelOutline(const QImage& picture, QRgb ground) {
  QRegion ink;
  for (int y = 0; y < picture.height(); ++y) {
    int run = -1;  // the first column of the current run of ink, if any
    // Runs one step past the last column, where nothing counts as ink, to close a run touching the
    // right edge: in a width of 8, ink in columns 5 to 7 is added at x = 8, 3 wide.
    for (int x = 0; x <= picture.width(); ++x) {
      const bool is_ink = x < picture.width() && picture.pixel(x, y) != ground;
      if (is_ink && run < 0) run = x;
      if (!is_ink && run >= 0) {
        ink += QRect(run, y, x - run, 1);
        run = -1;
      }
    }
  }
  QPainterPath path;
  path.addRegion(ink);
  return path.simplified();
}

QImage Inked(const QImage& picture, const QColor& ink) {
  // In this format setPixel takes a colour; in an indexed one it would take a palette index.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  if (ink.rgb() == qRgb(0, 0, 0)) return out;
  const QRgb black = qRgba(0, 0, 0, 255);
  const QRgb colour = ink.rgba();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      if (out.pixel(x, y) == black) out.setPixel(x, y, colour);
  return out;
}

void FillOutline(QPainter& painter, const QPainterPath& outline, const QPointF& top_left, const QColor& ink) {
  const QTransform to_device = painter.deviceTransform();
  const qreal sx = to_device.m11();
  const qreal sy = to_device.m22();
  const QPointF origin = to_device.map(top_left);
  const auto device_point = [&](qreal x, qreal y) {
    // Rounds the final position, not the scaled offset: with the origin at 10.3 and a scale of
    // 1.5, x = 3 gives 14.8 and lands on 15.
    return QPointF(qRound(origin.x() + x * sx), qRound(origin.y() + y * sy));
  };
  QPainterPath device;
  device.setFillRule(outline.fillRule());
  for (int i = 0; i < outline.elementCount(); ++i) {
    const QPainterPath::Element e = outline.elementAt(i);
    const QPointF p = device_point(e.x, e.y);
    if (e.isMoveTo()) {
      device.moveTo(p);
    } else if (e.isLineTo()) {
      device.lineTo(p);
    } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
      // Qt stores a cubic as three elements: the first control point, already in p, then the
      // second and the end point. The extra step of 2 passes over those two.
      const QPainterPath::Element c2 = outline.elementAt(i + 1);
      const QPainterPath::Element end = outline.elementAt(i + 2);
      device.cubicTo(p, device_point(c2.x, c2.y), device_point(end.x, end.y));
      i += 2;
    }
  }
  // The combined transform is the world transform followed by the painter's later ones, so putting
  // its inverse in front cancels the whole chain. The restore brings back the caller's transform,
  // pen, brush and hints.
  painter.save();
  // Device pixels from here on.
  painter.setWorldTransform(to_device.inverted() * painter.worldTransform());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPath(device);
  painter.restore();
}

QIcon PictureIcon(const QImage& picture, std::initializer_list<int> sizes) {
  QList<QSize> offered;
  for (const int size : sizes) offered.append(QSize(size, size));
  // The engine takes the first size that covers a request and the last as the largest; widths
  // suffice because the sizes are square.
  std::sort(offered.begin(), offered.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  return QIcon(new PictureIconEngine(picture, offered));
}

}  // namespace widgets
