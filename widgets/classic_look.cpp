#include "widgets/classic_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace widgets {
namespace {

// The colours that make a palette: each background with the text drawn on it, and the
// shades of the 3-D edges.
struct SchemeColours {
  QColor window, window_text;
  QColor button, button_text;
  QColor base, text, alternate_base;
  QColor highlight, highlighted_text;
  QColor tooltip, tooltip_text;
  QColor light, midlight, mid, dark, shadow;
  QColor link, link_visited;
};

QColor Blend(const QColor& a, const QColor& b, int percent_of_b) {
  const auto mix = [percent_of_b](int x, int y) {
    return (x * (100 - percent_of_b) + y * percent_of_b + 50) / 100;
  };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The edges' shades from the button face, as the desktops derive them.
void DeriveShades(SchemeColours& s) {
  s.light = s.button.lighter(150);
  s.midlight = Blend(s.button, s.light, 50);
  s.mid = s.button.darker(150);
  s.dark = s.button.darker(200);
  s.shadow = s.button.darker(300);
}

QPalette PaletteFrom(const SchemeColours& s) {
  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, s.window);
    p.setColor(group, QPalette::WindowText, s.window_text);
    p.setColor(group, QPalette::Base, s.base);
    p.setColor(group, QPalette::AlternateBase, s.alternate_base);
    p.setColor(group, QPalette::Text, s.text);
    p.setColor(group, QPalette::Button, s.button);
    p.setColor(group, QPalette::ButtonText, s.button_text);
    p.setColor(group, QPalette::BrightText, s.base);
    p.setColor(group, QPalette::Light, s.light);
    p.setColor(group, QPalette::Midlight, s.midlight);
    p.setColor(group, QPalette::Mid, s.mid);
    p.setColor(group, QPalette::Dark, s.dark);
    p.setColor(group, QPalette::Shadow, s.shadow);
    p.setColor(group, QPalette::Highlight, s.highlight);
    p.setColor(group, QPalette::HighlightedText, s.highlighted_text);
    p.setColor(group, QPalette::Link, s.link);
    p.setColor(group, QPalette::LinkVisited, s.link_visited);
    p.setColor(group, QPalette::ToolTipBase, s.tooltip);
    p.setColor(group, QPalette::ToolTipText, s.tooltip_text);
    p.setColor(group, QPalette::PlaceholderText, Blend(s.text, s.base, 50));
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, Blend(s.window_text, s.window, 50));
  p.setColor(QPalette::Disabled, QPalette::Text, Blend(s.text, s.base, 50));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, Blend(s.button_text, s.button, 50));
  p.setColor(QPalette::Disabled, QPalette::Base, s.window);
  return p;
}

QColor Colour(const regional::Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// A dark scheme like GNOME's own dark theme.
SchemeColours DarkColours() {
  SchemeColours s;
  s.window = s.button = QColor(53, 53, 53);
  s.window_text = s.button_text = QColor(238, 238, 236);
  s.base = QColor(45, 45, 45);
  s.text = QColor(238, 238, 236);
  s.alternate_base = QColor(58, 58, 58);
  s.highlight = QColor(21, 83, 158);
  s.highlighted_text = QColor(255, 255, 255);
  s.tooltip = QColor(30, 30, 30);
  s.tooltip_text = QColor(238, 238, 236);
  DeriveShades(s);
  s.link = QColor(120, 174, 237);
  s.link_visited = QColor(186, 160, 237);
  return s;
}

// Text on its background in one colour, everything else in the other: 21:1 either way.
// The edges are drawn in the text's colour, so that the raised and pushed-in buttons stay
// apart without shades of grey.
SchemeColours HighContrastColours(const QColor& ground, const QColor& ink) {
  SchemeColours s;
  s.window = s.button = s.base = s.alternate_base = s.tooltip = ground;
  s.window_text = s.button_text = s.text = s.tooltip_text = ink;
  s.highlight = ink;
  s.highlighted_text = ground;
  s.light = s.midlight = ground;
  s.mid = s.dark = s.shadow = ink;
  s.link = s.link_visited = ink;
  return s;
}

SchemeColours ClassicColours() {
  SchemeColours s;
  s.window = s.button = s.midlight = QColor(kButtonFace);
  s.window_text = s.button_text = s.text = s.tooltip_text = QColor(0, 0, 0);
  s.base = s.light = QColor(255, 255, 255);
  s.alternate_base = QColor(233, 231, 227);
  s.highlight = QColor(10, 36, 106);
  s.highlighted_text = QColor(255, 255, 255);
  s.tooltip = QColor(255, 255, 225);
  s.mid = QColor(160, 160, 160);
  s.dark = QColor(128, 128, 128);  // the button shadow
  s.shadow = QColor(64, 64, 64);   // the outer shadow of 3-D edges
  s.link = QColor(0, 0, 255);
  s.link_visited = QColor(128, 0, 128);
  return s;
}

// KDE's groups over the classic colours: each group the desktop gives replaces its pair.
SchemeColours KdeColours(const regional::DesktopColours& c) {
  SchemeColours s = ClassicColours();
  if (c.window) {
    s.window = Colour(c.window->background);
    s.window_text = Colour(c.window->foreground);
  }
  if (c.button) {
    s.button = Colour(c.button->background);
    s.button_text = Colour(c.button->foreground);
    DeriveShades(s);
  }
  if (c.view) {
    s.base = Colour(c.view->background);
    s.text = Colour(c.view->foreground);
    s.alternate_base = Blend(s.base, s.text, 5);
  }
  if (c.selection) {
    s.highlight = Colour(c.selection->background);
    s.highlighted_text = Colour(c.selection->foreground);
  }
  if (c.tooltip) {
    s.tooltip = Colour(c.tooltip->background);
    s.tooltip_text = Colour(c.tooltip->foreground);
  } else if (c.window) {
    s.tooltip = s.window;
    s.tooltip_text = s.window_text;
  }
  if (s.window.lightness() < 128) {
    // Links readable on a dark window.
    s.link = QColor(120, 174, 237);
    s.link_visited = QColor(186, 160, 237);
  }
  return s;
}

}  // namespace

QPalette ClassicPalette() {
  QPalette p = PaletteFrom(ClassicColours());
  // The classic disabled text is the button shadow, on the face.
  const QColor shadow(128, 128, 128);
  p.setColor(QPalette::Disabled, QPalette::WindowText, shadow);
  p.setColor(QPalette::Disabled, QPalette::Text, shadow);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, shadow);
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(kButtonFace));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::BrightText, QColor(255, 255, 255));
    p.setColor(group, QPalette::PlaceholderText, shadow);
  }
  return p;
}

QPalette PaletteOf(const regional::DesktopColours& colours) {
  switch (colours.scheme) {
    case regional::DesktopColours::Scheme::Classic:
      break;
    case regional::DesktopColours::Scheme::Dark:
      return PaletteFrom(DarkColours());
    case regional::DesktopColours::Scheme::HighContrast:
      return PaletteFrom(HighContrastColours(Qt::white, Qt::black));
    case regional::DesktopColours::Scheme::HighContrastInverse:
      return PaletteFrom(HighContrastColours(Qt::black, Qt::white));
    case regional::DesktopColours::Scheme::Kde:
      return PaletteFrom(KdeColours(colours));
  }
  return ClassicPalette();
}

void ApplyPalette(const QPalette& palette) {
  // Every settings change comes here: one that leaves the colours as they are repaints
  // nothing.
  if (QApplication::palette() == palette && QToolTip::palette() == palette) return;
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
}

void ApplyDesktopLook(QApplication& app) {
  const QString fusion = QStringLiteral("Fusion");
  // NOLINTNEXTLINE(readability-static-accessed-through-instance): names the application styled.
  if (app.style() == nullptr || app.style()->name().compare(fusion, Qt::CaseInsensitive) != 0) {
    // NOLINTNEXTLINE(readability-static-accessed-through-instance): names the application styled.
    if (QStyle* style = QStyleFactory::create(fusion)) app.setStyle(style);
  }
  ApplyPalette(PaletteOf(regional::CurrentDesktopColours()));
}

}  // namespace widgets
