#include "widgets/classic_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace platform {

QPalette ClassicPalette() {
  const QColor face(kButtonFace);
  const QColor white(255, 255, 255);
  const QColor black(0, 0, 0);
  const QColor shadow(128, 128, 128);    // the button shadow
  const QColor dark_shadow(64, 64, 64);  // the outer shadow of 3-D edges
  const QColor highlight(10, 36, 106);   // selected text
  const QColor info(255, 255, 225);      // tooltips

  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, face);
    p.setColor(group, QPalette::WindowText, black);
    p.setColor(group, QPalette::Base, white);
    p.setColor(group, QPalette::AlternateBase, QColor(233, 231, 227));
    p.setColor(group, QPalette::Text, black);
    p.setColor(group, QPalette::Button, face);
    p.setColor(group, QPalette::ButtonText, black);
    p.setColor(group, QPalette::BrightText, white);
    p.setColor(group, QPalette::Light, white);
    p.setColor(group, QPalette::Midlight, face);
    p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
    p.setColor(group, QPalette::Dark, shadow);
    p.setColor(group, QPalette::Shadow, dark_shadow);
    p.setColor(group, QPalette::Highlight, highlight);
    p.setColor(group, QPalette::HighlightedText, white);
    p.setColor(group, QPalette::Link, QColor(0, 0, 255));
    p.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    p.setColor(group, QPalette::ToolTipBase, info);
    p.setColor(group, QPalette::ToolTipText, black);
    p.setColor(group, QPalette::PlaceholderText, shadow);
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, shadow);
  p.setColor(QPalette::Disabled, QPalette::Text, shadow);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, shadow);
  p.setColor(QPalette::Disabled, QPalette::Base, face);
  return p;
}

void ApplyClassicLook(QApplication& app) {
  // NOLINTNEXTLINE(readability-static-accessed-through-instance): names the application styled.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  const QPalette palette = ClassicPalette();
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
}

}  // namespace platform
