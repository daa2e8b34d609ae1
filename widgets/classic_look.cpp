// SPDX-License-Identifier: MIT
#include "widgets/classic_look.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "widgets/platform_theme.h"

namespace widgets {
namespace {

// The relative luminance of WCAG 2.1.
double Luminance(const QColor& c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// A one-pixel edge around `r`, `top_left` on the top and left lines and `bottom_right` on
// the others, drawn over the straight part of Fusion's rounded outline: its smoothed corner
// pixels stay Fusion's. Filled rectangles rather than lines, so that at any scale they
// cover what Fusion's pen covered.
void DrawOutline(QPainter& painter, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
  if (r.width() < 4 || r.height() < 4) return;
  painter.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, 1), top_left);
  painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), top_left);
  painter.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), bottom_right);
  painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), bottom_right);
}

// Fusion, with the outline of the boxes (sunken: shadow above and to the left, light below
// and to the right) and of the push buttons (raised, or sunken while pressed) in the
// palette's bevel shades. A focused box or push button has a ring (FocusRingColour) just
// inside its edge, where Fusion would have coloured its outline.
class EdgeStyle : public QProxyStyle {
 public:
  explicit EdgeStyle(QStyle* fusion) : QProxyStyle(fusion) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (option == nullptr || painter == nullptr) return;
    const QPalette& p = option->palette;
    const QColor light = p.color(QPalette::Light);
    const QColor shadow = p.color(QPalette::Shadow);
    if (element == PE_FrameLineEdit) {
      DrawOutline(*painter, option->rect, shadow, light);
    } else if (element == PE_PanelButtonCommand) {
      const bool sunken = (option->state & (State_Sunken | State_On)) != 0;
      DrawOutline(*painter, option->rect, sunken ? shadow : light, sunken ? light : shadow);
    } else {
      return;
    }
    if ((option->state & State_HasFocus) != 0) {
      const QColor ring = FocusRingColour(p);
      DrawOutline(*painter, option->rect.adjusted(1, 1, -1, -1), ring, ring);
    }
  }
};

}  // namespace

double EdgeContrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FusionButtonFace(const QColor& button) {
  // Fusion lightens the palette's button colour the more the darker it is, takes a quarter
  // of its saturation away, and fills the face with a gradient from 24% lighter than that
  // at the top to 2% lighter at the bottom.
  QColor face = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
  face.setHsv(face.hue(), face.saturation() * 3 / 4, face.value());
  return face.lighter(124);
}

QColor FocusRingColour(const QPalette& palette) {
  const QColor button = palette.color(QPalette::Button);
  const QColor faces[] = {button, FusionButtonFace(button), palette.color(QPalette::Base)};
  // The least contrast of a colour against every face the ring lies on.
  const auto least = [&faces](const QColor& c) {
    double ratio = 21;
    for (const QColor& face : faces) ratio = std::min(ratio, EdgeContrast(c, face));
    return ratio;
  };
  // Fusion shades its face a little beyond those colours (its bottom rows a level darker):
  // the ring keeps a margin of 5% over the bound.
  const auto shows = [&least](const QColor& c) { return least(c) >= kEdgeContrast * 1.05; };
  const QColor highlight = palette.color(QPalette::Highlight);
  if (shows(highlight)) return highlight;
  // The selection's hue, lighter or darker, whichever stands out with the smaller change.
  const int hue = highlight.hslHue();
  const int saturation = highlight.hslSaturation();
  const int lightness = highlight.lightness();
  for (int step = 5; step <= 255; step += 5) {
    for (const int to : {lightness + step, lightness - step}) {
      if (to < 0 || to > 255) continue;
      const QColor pushed = QColor::fromHsl(hue, saturation, to);
      if (shows(pushed)) return pushed.toRgb();
    }
  }
  // Faces light and dark at once: the text's colour, or whichever stands out more.
  const QColor text = palette.color(QPalette::ButtonText);
  const QColor other = palette.color(QPalette::Text);
  return shows(text) || least(text) >= least(other) ? text : other;
}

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

// The edges' shades from the button face, as the desktops derive them; then, where neither
// the lit nor the shadowed edge would stand out at 3:1 against the button's face or the
// window's, the edge on the text's side of the face is moved towards the text until it
// does (at most to the text's own colour): on a dark face the lit edge, on a light one the
// shadow.
void DeriveShades(SchemeColours& s) {
  s.light = s.button.lighter(150);
  s.midlight = Blend(s.button, s.light, 50);
  s.mid = s.button.darker(150);
  s.dark = s.button.darker(200);
  s.shadow = s.button.darker(300);
  const auto shows = [&s](const QColor& edge) {
    return EdgeContrast(edge, s.button) >= kEdgeContrast && EdgeContrast(edge, s.window) >= kEdgeContrast;
  };
  if (shows(s.light) || shows(s.shadow)) return;
  QColor& edge = Luminance(s.button_text) > Luminance(s.button) ? s.light : s.shadow;
  for (int percent = 5; percent <= 100 && !shows(edge); percent += 5)
    edge = Blend(s.button, s.button_text, percent);
  if (&edge == &s.light) s.midlight = Blend(s.button, s.light, 50);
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

QColor Colour(const desktop_settings::Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// GNOME's light palette, as its own programs draw it (libadwaita 1.2 of GNOME 43; 1.7 of
// GNOME 48 adds a tinge of blue, one level in the window's and five in the text's, which
// no eye tells apart at that lightness): the window
// #fafafa, the entry boxes white, the text black at 80% (over the window and over white),
// the buttons the text at 8% over the window, selections and links in the blue accent,
// tooltips white on black at 80%.
SchemeColours LightColours() {
  SchemeColours s;
  s.window = QColor(250, 250, 250);
  s.window_text = QColor(50, 50, 50);
  s.button = QColor(230, 230, 230);
  s.button_text = QColor(46, 46, 46);
  s.base = QColor(255, 255, 255);
  s.text = QColor(51, 51, 51);
  s.alternate_base = QColor(245, 245, 245);
  s.highlight = QColor(53, 132, 228);
  s.highlighted_text = QColor(255, 255, 255);
  s.tooltip = QColor(50, 50, 50);
  s.tooltip_text = QColor(255, 255, 255);
  DeriveShades(s);
  s.link = QColor(28, 113, 216);
  s.link_visited = QColor(46, 63, 84);
  return s;
}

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
// Every button shows all four edges in the text's colour; the inner edge, in the text's
// colour on one side and the ground's on the other, keeps the raised and pushed-in buttons
// apart without shades of grey.
SchemeColours HighContrastColours(const QColor& ground, const QColor& ink) {
  SchemeColours s;
  s.window = s.button = s.base = s.alternate_base = s.tooltip = ground;
  s.window_text = s.button_text = s.text = s.tooltip_text = ink;
  s.highlight = ink;
  s.highlighted_text = ground;
  s.midlight = ground;
  s.light = s.mid = s.dark = s.shadow = ink;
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

// KDE's groups (or another desktop's in the same shape: LXQt's palette, the GTK theme's)
// over the classic colours: each group the desktop gives replaces its pair (the desktop
// gives all five; the classic ones stand where a caller leaves one out).
SchemeColours KdeColours(const desktop_settings::DesktopColours& c) {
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

QPalette PaletteOf(const desktop_settings::DesktopColours& colours) {
  switch (colours.scheme) {
    case desktop_settings::DesktopColours::Scheme::Classic:
      break;
    case desktop_settings::DesktopColours::Scheme::Light:
      return PaletteFrom(LightColours());
    case desktop_settings::DesktopColours::Scheme::Dark:
      return PaletteFrom(DarkColours());
    case desktop_settings::DesktopColours::Scheme::HighContrast:
      return PaletteFrom(HighContrastColours(Qt::white, Qt::black));
    case desktop_settings::DesktopColours::Scheme::HighContrastInverse:
      return PaletteFrom(HighContrastColours(Qt::black, Qt::white));
    case desktop_settings::DesktopColours::Scheme::Kde:
    case desktop_settings::DesktopColours::Scheme::Groups:
      return PaletteFrom(KdeColours(colours));
    case desktop_settings::DesktopColours::Scheme::PlatformTheme:
      // Only the platform theme knows them: see ApplyDesktopLook.
      break;
  }
  return ClassicPalette();
}

void ApplyPalette(const QPalette& palette) {
  // Every settings change comes here: one that leaves the colours as they are repaints
  // nothing.
  if (QApplication::palette() == palette && QToolTip::palette() == palette) return;
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
  // The style's cached pictures are keyed by the palette they were drawn in: those of the
  // old palette are never drawn again, and a storm of changes would fill the cache to its
  // limit (10 MB) with them.
  QPixmapCache::clear();
}

void ApplyDesktopLook(QApplication& app) {
  // NOLINTNEXTLINE(readability-static-accessed-through-instance): names the application styled.
  if (dynamic_cast<EdgeStyle*>(app.style()) == nullptr) {
    // NOLINTNEXTLINE(readability-static-accessed-through-instance): names the application styled.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new EdgeStyle(fusion));
  }
  desktop_settings::DesktopColours colours = desktop_settings::CurrentDesktopColours();
  if (colours.scheme == desktop_settings::DesktopColours::Scheme::PlatformTheme) {
    // The GTK theme: read through the GTK that Qt's theme loaded, and followed through it.
    FollowPlatformTheme(app);
    colours = GtkThemeColours().value_or(desktop_settings::DesktopColours{});
  }
  ApplyPalette(PaletteOf(colours));
}

}  // namespace widgets
