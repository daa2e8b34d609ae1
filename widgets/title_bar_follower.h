// SPDX-License-Identifier: MIT
// The receiver of the desktop portal's SettingChanged signal behind FollowTitleBarScheme:
// QtDBus calls slots by name, which takes a class that moc knows.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>

class QWidget;

namespace widgets {

// Receives the portal's SettingChanged signal through QtDBus, which calls slots by name, and
// has the compositor show the window's title bar anew.
//
// Qt's Wayland backing store draws the title bar into the window's buffer at its next flush,
// but tells the compositor only of the region that the widgets repainted (damage), so the
// compositor keeps showing the old title bar. Here a paint of nothing is begun on the
// window's backing store, which takes the window's current contents into a buffer, and a
// flush of the whole surface is asked for meanwhile, title bar and borders included: the
// backing store flushes it as the paint ends, with the title bar drawn in the new colours.
class TitleBarSchemeFollower : public QObject {
  Q_OBJECT

 public:
  explicit TitleBarSchemeFollower(QWidget& window);

 public slots:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void ShowTitleBar();

  QWidget& window_;
};

}  // namespace widgets
