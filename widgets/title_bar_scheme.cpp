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

#include "widgets/title_bar_follower.h"

namespace widgets {

namespace {

// FollowTitleBarScheme waits one turn of the event loop, checks that Qt runs on Wayland and gives
// the window frame margins, and only then connects a follower to the portal's signal. A
// colour-scheme change reaches SettingChanged, which puts ShowTitleBar off by another turn, and
// that flushes the window with its frame.
bool QtDrawsTitleBar(const QWidget& window) {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && window.windowHandle() &&
         !window.windowHandle()->frameMargins().isNull();
}

}  // namespace

TitleBarSchemeFollower::TitleBarSchemeFollower(QWidget& window) : QObject(&window), window_(window) {}

void TitleBarSchemeFollower::SettingChanged(const QString& group, const QString& key,
                                            const QDBusVariant& /*value*/) {
  if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return;
  // Qt's plugin takes the colours from the same signal; the flush comes after it has.
  QTimer::singleShot(0, this, [this] { ShowTitleBar(); });
}

void TitleBarSchemeFollower::ShowTitleBar() {
  QBackingStore* store = window_.backingStore();
  QWindow* handle = window_.windowHandle();
  if (!window_.isVisible() || !store || !handle) return;
  // The region is in window coordinates, so the margins carry it past the client area: with a top
  // margin of 30 it starts at y = -94.
  const QMargins around = handle->frameMargins() + QMargins(64, 64, 64, 64);
  store->beginPaint(QRegion());
  store->flush(QRegion(window_.rect() + around), handle);
  store->endPaint();
}

void FollowTitleBarScheme(QWidget& window) {
  // The check reads the window's handle and margins, so the caller gets this turn to show the
  // window; one destroyed before then is skipped.
  QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)] {
    if (!target || !QtDrawsTitleBar(*target)) return;
    auto* follower = new TitleBarSchemeFollower(*target);  // lives as long as the window
    // QtDBus finds the slot by its signature text, which must change together with
    // SettingChanged's parameters.
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                          QStringLiteral("SettingChanged"), follower,
                                          SLOT(SettingChanged(QString, QString, QDBusVariant)));
  });
}

}  // namespace widgets
