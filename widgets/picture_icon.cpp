#include "widgets/picture_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace platform {
namespace {

class PictureIconEngine : public QIconEngine {
 public:
  PictureIconEngine(QImage picture, QList<QSize> sizes)
      : picture_(std::move(picture)), sizes_(std::move(sizes)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (sizes_.isEmpty() || size.isEmpty()) return {};
    // The smallest size offered that covers the one asked for, else the largest.
    QSize made = sizes_.back();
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

QIcon PictureIcon(const QImage& picture, std::initializer_list<int> sizes) {
  QList<QSize> offered;
  for (const int size : sizes) offered.append(QSize(size, size));
  std::sort(offered.begin(), offered.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  return QIcon(new PictureIconEngine(picture, offered));
}

}  // namespace platform
