// SPDX-License-Identifier: MIT
// The window in the desktop's colours: each colour scheme's palette on the real window (its
// background, its texts' contrast measured on the drawn pixels, the pictures' ink, the
// controls' edges measured on the drawn pixels), and the
// speed buttons' pictures at other scales: the same shapes, smooth, in the button's colours,
// with nothing drawn outside them.
#include <QImage>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop_settings/desktop_colours.h"
#include "widgets/classic_look.h"
#include "widgets/speed_button.h"
#include "window/qt/form1_glyphs.h"
#include "window_fixture.h"

namespace {

using desktop_settings::ColourPair;
using desktop_settings::DesktopColours;
using Scheme = DesktopColours::Scheme;

double Luminance(const QColor& c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast ratio of two colours, as the accessibility guidelines define it: 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highest contrast that any drawn pixel of `image` has against `background`: the
// contrast of the text's core.
double TextContrast(const QImage& image, const QColor& background) {
  double best = 1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      best = std::max(best, Contrast(image.pixelColor(x, y), background));
  return best;
}

// Breeze Dark's colours, as KDE Plasma writes them into kdeglobals.
DesktopColours BreezeDark() {
  DesktopColours c;
  c.scheme = Scheme::Kde;
  c.window = ColourPair{{42, 46, 50}, {252, 252, 252}};
  c.button = ColourPair{{49, 54, 59}, {252, 252, 252}};
  c.view = ColourPair{{27, 30, 32}, {252, 252, 252}};
  c.selection = ColourPair{{61, 174, 233}, {252, 252, 252}};
  c.tooltip = ColourPair{{49, 54, 59}, {252, 252, 252}};
  return c;
}

class DesktopLook : public WindowTest {
 protected:
  ~DesktopLook() override { Use(widgets::ClassicPalette()); }
  // The application's palette reaches the widgets through posted events, as in the program.
  static void Use(const QPalette& palette) {
    widgets::ApplyPalette(palette);
    QCoreApplication::processEvents();
  }
  QImage Shot(const char* name) { return Control(name)->grab().toImage(); }
};

struct SchemeCase {
  const char* what;
  DesktopColours colours;
  QColor window;    // the client area
  QColor ink;       // the pictures' black and the buttons' text
  double contrast;  // at least, for every text against its background
};

TEST_F(DesktopLook, WindowTakesTheSchemesColours) {
  const SchemeCase cases[] = {
      {"nothing said: classic", {}, QColor(212, 208, 200), Qt::black, 13},
      {"GNOME default", desktop_settings::GnomeColoursOf("default", false), QColor(250, 250, 250),
       QColor(46, 46, 46), 10},
      {"KDE without colour groups", desktop_settings::KdeColoursFromText(""), QColor(239, 240, 241),
       QColor(35, 38, 41), 11},
      {"GNOME dark", desktop_settings::GnomeColoursOf("prefer-dark", false), QColor(53, 53, 53),
       QColor(238, 238, 236), 7},
      {"GNOME high contrast", desktop_settings::GnomeColoursOf("default", true), Qt::white, Qt::black, 15},
      {"GNOME high contrast, dark", desktop_settings::GnomeColoursOf("prefer-dark", true), Qt::black,
       Qt::white, 15},
      {"KDE Breeze Dark", BreezeDark(), QColor(42, 46, 50), QColor(252, 252, 252), 7},
  };
  ShowAndActivate();
  for (const SchemeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Use(widgets::PaletteOf(c.colours));
    const QPalette& p = Control("ClientArea")->palette();
    EXPECT_EQ(Shot("ClientArea").pixelColor(1, 1), c.window);

    // Texts measured where they are drawn: a label on the window, an edit box's "0.0", a
    // push button's caption, the caption of "User".
    EXPECT_GE(TextContrast(Shot("Label1"), c.window), c.contrast) << "label";
    EXPECT_GE(TextContrast(Shot("Edit2"), p.color(QPalette::Base)), c.contrast) << "edit box";
    const QImage exit = Shot("CloseButton");
    EXPECT_GE(
        TextContrast(exit.copy(exit.rect().adjusted(4, 4, -4, -4)), exit.pixelColor(6, exit.height() / 2)),
        c.contrast)
        << "push button";
    const QImage user = Shot("User");
    EXPECT_GE(TextContrast(user.copy(4, 4, 52, 18), p.color(QPalette::Button)), c.contrast) << "User";
    EXPECT_GE(Contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), c.contrast);
    // (The desktops' own selections are lighter than that: Breeze's gives 2.4:1.)
    if (c.contrast >= 15) {
      EXPECT_GE(Contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 15);
    }
    const QPalette tip = QToolTip::palette();
    EXPECT_GE(Contrast(tip.color(QPalette::ToolTipText), tip.color(QPalette::ToolTipBase)), c.contrast)
        << "tooltip";

    // The pictures' black in the button's text colour: the comma (pressed, pushed in by one
    // pixel) at the middle of its square, the point (raised) at the middle of its own.
    EXPECT_EQ(Shot("comma").pixelColor(3 + 10, 3 + 7), c.ink);
    EXPECT_EQ(Shot("point").pixelColor(2 + 12, 3 + 8), c.ink);
  }
}

// Every scheme the program builds, with the faces its edges are measured against.
struct EdgeCase {
  const char* what;
  DesktopColours colours;
  bool high_contrast;
};

const EdgeCase kEdgeCases[] = {
    {"classic", {}, false},
    {"GNOME light", desktop_settings::GnomeColoursOf("default", false), false},
    {"GNOME dark", desktop_settings::GnomeColoursOf("prefer-dark", false), false},
    {"GNOME high contrast", desktop_settings::GnomeColoursOf("default", true), true},
    {"GNOME high contrast, dark", desktop_settings::GnomeColoursOf("prefer-dark", true), true},
    {"KDE Breeze (defaults)", desktop_settings::KdeColoursFromText(""), false},
    {"KDE Breeze Dark", BreezeDark(), false},
};

// How many of a control's four edges (the middle pixel of its outermost row or column)
// stand out at 3:1 against `face`.
int EdgesThatShow(const QImage& image, const QColor& face) {
  const int w = image.width();
  const int h = image.height();
  int showing = 0;
  for (const QPoint at : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
    showing += widgets::EdgeContrast(image.pixelColor(at), face) >= widgets::kEdgeContrast ? 1 : 0;
  return showing;
}

TEST_F(DesktopLook, EveryControlsEdgeStandsOutFromItsFace) {
  ShowAndActivate();
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    Use(widgets::PaletteOf(c.colours));
    const QPalette& p = Control("ClientArea")->palette();
    const QColor window_face = p.color(QPalette::Window);
    const QColor button = p.color(QPalette::Button);
    const int buttons_need = c.high_contrast ? 4 : 2;
    // The boxes, sunken into the window's face; the one with the focus too.
    for (const char* box : {"Edit1", "Edit2", "Edit5"})
      EXPECT_GE(EdgesThatShow(Shot(box), window_face), 2) << box;
    // The push buttons on their own face, up and held down.
    for (const char* name : {"CloseButton", "Button3"})
      EXPECT_GE(EdgesThatShow(Shot(name), button), buttons_need) << name;
    auto* exit = Control<QPushButton>("CloseButton");
    exit->setDown(true);
    EXPECT_GE(EdgesThatShow(Shot("CloseButton"), button), buttons_need) << "Exit held down";
    exit->setDown(false);
    // The speed buttons, raised and pressed in: each of comma and point in turn.
    for (const char* pressed : {"comma", "point"}) {
      Control<widgets::SpeedButton>(pressed)->SetDown(true);
      for (const char* name : {"comma", "point", "User"})
        EXPECT_GE(EdgesThatShow(Shot(name), button), buttons_need)
            << name << " with " << pressed << " pressed";
    }
    // The bevel's shades themselves, as the group boxes and the other controls take them.
    const bool lit = widgets::EdgeContrast(p.color(QPalette::Light), button) >= widgets::kEdgeContrast &&
                     widgets::EdgeContrast(p.color(QPalette::Light), window_face) >= widgets::kEdgeContrast;
    const bool shadowed =
        widgets::EdgeContrast(p.color(QPalette::Shadow), button) >= widgets::kEdgeContrast &&
        widgets::EdgeContrast(p.color(QPalette::Shadow), window_face) >= widgets::kEdgeContrast;
    EXPECT_TRUE(c.high_contrast ? lit && shadowed : lit || shadowed);
  }
}

// The focus ring stands out at 3:1 from the face inside it, measured where it is drawn: on a
// push button's face as Fusion paints it, and on a box's background; and its colour from
// the palette's button face and the boxes' background.
TEST_F(DesktopLook, FocusRingStandsOutFromTheFaceInsideIt) {
  ShowAndActivate();
  window.Ops().SetText(EditId::Edit1, "");
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    Use(widgets::PaletteOf(c.colours));
    const QPalette& p = Control("ClientArea")->palette();
    const QColor ring = widgets::FocusRingColour(p);
    EXPECT_GE(Contrast(ring, p.color(QPalette::Button)), widgets::kEdgeContrast);
    EXPECT_GE(Contrast(ring, p.color(QPalette::Base)), widgets::kEdgeContrast);
    for (const char* name : {"CloseButton", "Edit1"}) {
      Control(name)->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
      const QImage shot = Shot(name);
      const int w = shot.width();
      const int h = shot.height();
      // The ring is the second row or column from each edge; the face lies just inside it.
      const std::pair<QPoint, QPoint> sides[] = {{{w / 2, 1}, {w / 2, 2}},
                                                 {{1, h / 2}, {2, h / 2}},
                                                 {{w / 2, h - 2}, {w / 2, h - 3}},
                                                 {{w - 2, h / 2}, {w - 3, h / 2}}};
      for (const auto& [at, inside] : sides) {
        EXPECT_EQ(shot.pixelColor(at).rgb(), ring.rgb()) << name << " at " << at.x() << "," << at.y();
        EXPECT_GE(Contrast(shot.pixelColor(at), shot.pixelColor(inside)), widgets::kEdgeContrast)
            << name << " ring " << ring.name().toStdString() << " button "
            << p.color(QPalette::Button).name().toStdString() << " at " << at.x() << "," << at.y() << ": "
            << shot.pixelColor(inside).name().toStdString() << " inside";
      }
    }
  }
}

// The classic palette is what it was: the classic Windows colours, edges included.
TEST_F(DesktopLook, ClassicBevelIsTheClassicOne) {
  const QPalette p = widgets::PaletteOf({});
  EXPECT_EQ(p.color(QPalette::Button), QColor(212, 208, 200));
  EXPECT_EQ(p.color(QPalette::Light), QColor(255, 255, 255));
  EXPECT_EQ(p.color(QPalette::Midlight), QColor(212, 208, 200));
  EXPECT_EQ(p.color(QPalette::Dark), QColor(128, 128, 128));
  EXPECT_EQ(p.color(QPalette::Shadow), QColor(64, 64, 64));
}

// A widget drawn at a scale, as on a screen of that scale.
QImage Render(QWidget* widget, qreal scale) {
  QImage image(QSize(static_cast<int>(std::ceil(widget->width() * scale)),
                     static_cast<int>(std::ceil(widget->height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::magenta);
  widget->render(&image);
  image.setDevicePixelRatio(1);
  return image;
}

// How far from `face` towards `ink` a pixel lies (0 the face, 1 the ink), or -1 when it is
// off the line between them: a colour that blending the two cannot give.
double InkShare(const QColor& pixel, const QColor& face, const QColor& ink) {
  const double dr = ink.red() - face.red();
  const double dg = ink.green() - face.green();
  const double db = ink.blue() - face.blue();
  const double t = std::clamp(((pixel.red() - face.red()) * dr + (pixel.green() - face.green()) * dg +
                               (pixel.blue() - face.blue()) * db) /
                                  (dr * dr + dg * dg + db * db),
                              0.0, 1.0);
  const double off = std::abs(face.red() + t * dr - pixel.red()) +
                     std::abs(face.green() + t * dg - pixel.green()) +
                     std::abs(face.blue() + t * db - pixel.blue());
  return off <= 6 ? t : -1;
}

struct PictureCase {
  const char* button;
  const char* pressed;  // the other button, pressed, so that this one shows a plain face
  QRect ink;            // the picture's black, in pixels of the button at the scale of 1
};

TEST_F(DesktopLook, PicturesAtOtherScalesAreTheirSmoothShapes) {
  // The face starts 2 pixels inside the button; the comma's picture sits at (2, 2), its
  // black in columns 6-14 and rows 3-25; the point's at (2, 3), its black in columns 8-16
  // and rows 4-12.
  const PictureCase pictures[] = {
      {"comma", "point", QRect(QPoint(2 + 6, 2 + 3), QPoint(2 + 14, 2 + 25))},
      {"point", "comma", QRect(QPoint(2 + 8, 3 + 4), QPoint(2 + 16, 3 + 12))},
  };
  for (const bool dark : {false, true}) {
    Use(dark ? widgets::PaletteOf(BreezeDark()) : widgets::ClassicPalette());
    const QColor face = Control("comma")->palette().color(QPalette::Button);
    const QColor ink = Control("comma")->palette().color(QPalette::ButtonText);
    for (const PictureCase& c : pictures) {
      Control<widgets::SpeedButton>(c.pressed)->SetDown(true);
      for (const qreal scale : {1.5, 2.0}) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(scale) + (dark ? ", Breeze Dark" : ""));
        const QImage image = Render(Control(c.button), scale);
        // The face inside the button's 2-pixel frame (whose lines, a pixel and a half wide
        // at 1.5, may reach a screen pixel further); the ink's bounds grown to whole
        // pixels, with one pixel of smoothing around them.
        const int face_from = static_cast<int>(std::ceil(2 * scale)) + 1;
        const int face_to = static_cast<int>(std::floor(28 * scale)) - 1;
        const QRect bounds(QPoint(static_cast<int>(std::floor(c.ink.left() * scale)) - 1,
                                  static_cast<int>(std::floor(c.ink.top() * scale)) - 1),
                           QPoint(static_cast<int>(std::ceil((c.ink.right() + 1) * scale)),
                                  static_cast<int>(std::ceil((c.ink.bottom() + 1) * scale))));
        int partial = 0;
        for (int y = face_from; y < face_to; ++y) {
          for (int x = face_from; x < face_to; ++x) {
            const double t = InkShare(image.pixelColor(x, y), face, ink);
            ASSERT_GE(t, 0) << "a colour that is neither face nor ink at " << x << "," << y << ": "
                            << image.pixelColor(x, y).name().toStdString();
            if (t > 0.1) {
              ASSERT_TRUE(bounds.contains(x, y)) << "ink outside the picture's shape at " << x << "," << y;
            }
            if (t > 0.1 && t < 0.9) ++partial;
          }
        }
        // A solid ink pixel with face on three sides sticks out of the shape: a stray dot,
        // or the end of a stray line.
        for (int y = face_from + 1; y < face_to - 1; ++y) {
          for (int x = face_from + 1; x < face_to - 1; ++x) {
            if (InkShare(image.pixelColor(x, y), face, ink) < 0.9) continue;
            int bare = 0;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
              bare += InkShare(image.pixelColor(QPoint(x, y) + step), face, ink) < 0.1 ? 1 : 0;
            ASSERT_LT(bare, 3) << "a stray ink pixel at " << x << "," << y;
          }
        }
        // The square dot is solid ink, its middle and just inside its corners.
        // A point of the picture, in the image's pixels.
        const auto at = [&](double x, double y) {
          return QPoint(static_cast<int>((c.ink.left() + x) * scale),
                        static_cast<int>((c.ink.top() + y) * scale));
        };
        EXPECT_EQ(image.pixelColor(at(4.5, 4.5)), ink);
        EXPECT_EQ(image.pixelColor(at(0.5, 0.5)), ink);
        EXPECT_EQ(image.pixelColor(at(8.5, 8.5)), ink);
        // The comma's tail is a curve with smoothed edges, no enlarged steps; the point is a
        // square and stays sharp.
        if (std::string(c.button) == "comma")
          EXPECT_GE(partial, 8) << "smoothed edge pixels";
        else
          EXPECT_LE(partial, 4 * 9 * scale) << "the square's edges";
      }
    }
  }
}

TEST_F(DesktopLook, PicturesAtTheScaleOfOneAreTheStoredBitmaps) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "Breeze Dark" : "classic");
    Use(dark ? widgets::PaletteOf(BreezeDark()) : widgets::ClassicPalette());
    const QColor face = Control("comma")->palette().color(QPalette::Button);
    const QColor ink = Control("comma")->palette().color(QPalette::ButtonText);
    Control<widgets::SpeedButton>("point")->SetDown(true);
    const QImage comma = Render(Control("comma"), 1);
    // The comma's picture at (2, 2), pixel for pixel: black as ink, silver as face.
    const QImage stored = form1::CommaGlyph();
    for (int y = 0; y < stored.height() && 2 + y < 28; ++y)
      for (int x = 0; x < stored.width(); ++x)
        ASSERT_EQ(comma.pixelColor(2 + x, 2 + y), stored.pixelColor(x, y) == QColor(Qt::black) ? ink : face)
            << "at " << x << "," << y;
  }
}

}  // namespace

namespace {

// A picture given without the outline of its ink keeps its pixels' square shape at another
// scale, each pixel on whole screen pixels.
TEST_F(DesktopLook, APictureWithoutOutlineKeepsItsPixelsAtOtherScales) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(QColor(192, 192, 192));
  for (const QPoint at : {QPoint(1, 1), QPoint(2, 1), QPoint(1, 2), QPoint(2, 2)})
    picture.setPixelColor(at, Qt::black);
  widgets::SpeedButton button;
  button.resize(30, 30);
  button.SetGlyph(picture);
  const QColor ink = button.palette().color(QPalette::ButtonText);
  const QImage image = Render(&button, 2);
  // The picture sits at (2, 13), centred in the face from (2, 2): its black covers 3-4 by
  // 14-15, at twice the scale 6-9 by 28-31.
  for (int y = 6; y < 54; ++y)
    for (int x = 6; x < 54; ++x)
      ASSERT_EQ(image.pixelColor(x, y) == ink, QRect(6, 28, 4, 4).contains(x, y)) << "at " << x << "," << y;
}

}  // namespace
