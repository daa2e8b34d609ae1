// SPDX-License-Identifier: MIT
#include "widgets/title_bar_scheme.h"

#include <QBackingStore>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace widgets {

namespace {

bool QtDrawsTitleBar(const QWidget& window) {
  return QGuiApplication::platformName() == QLatin1String("wayland") && window.windowHandle() &&
         !window.windowHandle()->frameMargins().isNull();
}

// Receives the portal's SettingChanged signal through QtDBus, which calls slots by name, and
// has the compositor show the window's title bar anew.
//
// Qt's Wayland backing store draws the title bar into the window's buffer at its next flush,
// but tells the compositor only of the region that the widgets repainted (damage), so the
// compositor keeps showing the old title bar. Here a paint of nothing is begun on the
// window's backing store, which takes the window's current contents into a buffer, and a
// flush of the whole surface is asked for meanwhile, title bar and borders included: the
// backing store flushes it as the paint ends, with the title bar drawn in the new colours.
class SchemeFollower : public QObject {
  Q_OBJECT

 public:
  explicit SchemeFollower(QWidget& window) : QObject(&window), window_(window) {}

 public slots:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& /*value*/) {
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return;
    // Qt's plugin takes the colours from the same signal; the flush comes after it has.
    QTimer::singleShot(0, this, [this] { ShowTitleBar(); });
  }

 private:
  void ShowTitleBar() {
    QBackingStore* store = window_.backingStore();
    QWindow* handle = window_.windowHandle();
    if (!window_.isVisible() || !store || !handle) return;
    const QMargins around = handle->frameMargins() + QMargins(64, 64, 64, 64);
    store->beginPaint(QRegion());
    store->flush(QRegion(window_.rect() + around), handle);
    store->endPaint();
  }

  QWidget& window_;
};

}  // namespace

void FollowTitleBarScheme(QWidget& window) {
  QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)] {
    if (!target || !QtDrawsTitleBar(*target)) return;
    auto* follower = new SchemeFollower(*target);  // lives as long as the window
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                          QStringLiteral("SettingChanged"), follower,
                                          SLOT(SettingChanged(QString, QString, QDBusVariant)));
  });
}

}  // namespace widgets

#include "title_bar_scheme.moc"
