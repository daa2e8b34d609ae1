// SPDX-License-Identifier: MIT
// The speed buttons comma, point and User: the exclusive group under the mouse, from the
// keyboard and from the program, and how they are drawn.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

#include "support/dec_symbol_guard.h"
#include "widgets/classic_look.h"
#include "widgets/speed_button.h"
#include "window_fixture.h"

namespace {

// A mouse event as the X server's events reach the widget: for a double click Qt delivers
// press, release, double-click, release.
struct MouseStep {
  QEvent::Type type;
  bool inside;
  Qt::MouseButton button = Qt::LeftButton;
};

void Send(QWidget* target, const MouseStep& step) {
  const QPoint pos = step.inside ? QPoint(target->width() / 2, target->height() / 2) : QPoint(-10, -10);
  const bool held = step.type != QEvent::MouseButtonRelease;
  QMouseEvent event(step.type, pos, target->mapToGlobal(pos),
                    step.type == QEvent::MouseMove ? Qt::NoButton : step.button,
                    held ? Qt::MouseButtons(step.button) : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

constexpr MouseStep kPress{QEvent::MouseButtonPress, true};
constexpr MouseStep kRelease{QEvent::MouseButtonRelease, true};
constexpr MouseStep kDoubleClick{QEvent::MouseButtonDblClick, true};
constexpr MouseStep kMoveOut{QEvent::MouseMove, false};
constexpr MouseStep kReleaseOut{QEvent::MouseButtonRelease, false};

struct MouseCase {
  const char* what;
  const char* target;
  std::vector<MouseStep> steps;
  const char* down_after;
  int clicks;
  char symbol_after;  // DecSymbol is 'x' before
  const char* edit5_after;
};

const MouseCase kMouseCases[] = {
    {"click on a released button", "point", {kPress, kRelease}, "point", 1, '.', ""},
    {"click on the pressed button", "comma", {kPress, kRelease}, "comma", 1, ',', ""},
    {"double click", "User", {kPress, kRelease, kDoubleClick, kRelease}, "User", 2, ' ', "      "},
    {"release outside", "point", {kPress, kMoveOut, kReleaseOut}, "comma", 0, 'x', ""},
    {"right button",
     "point",
     {{QEvent::MouseButtonPress, true, Qt::RightButton}, {QEvent::MouseButtonRelease, true, Qt::RightButton}},
     "comma",
     0,
     'x',
     ""},
};

class SpeedButtonTest : public WindowTest {
 protected:
  widgets::SpeedButton* Button(const char* name) { return Control<widgets::SpeedButton>(name); }
  std::vector<const char*> DownButtons() {
    std::vector<const char*> down;
    for (const char* name : {"comma", "point", "User"})
      if (Button(name)->Down()) down.push_back(name);
    return down;
  }
};

}  // namespace

TEST_F(SpeedButtonTest, MouseClicksFollowTheGroupRules) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.what);
    DecSymbolGuard symbol('x');
    window.Ops().SetDown(SpeedButtonId::comma);
    window.Ops().SetText(EditId::Edit5, "");
    int clicks = 0;
    std::vector<QMetaObject::Connection> counters;
    for (const char* name : {"comma", "point", "User"})
      counters.push_back(
          QObject::connect(Button(name), &widgets::SpeedButton::UserClicked, [&] { ++clicks; }));

    for (const MouseStep& step : c.steps) Send(Button(c.target), step);

    EXPECT_EQ(DownButtons(), std::vector<const char*>{c.down_after});
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(DecSymbol, c.symbol_after);
    EXPECT_EQ(window.Ops().Text(EditId::Edit5), c.edit5_after);
    for (const auto& counter : counters) QObject::disconnect(counter);
  }
}

TEST_F(SpeedButtonTest, ClickIsRaisedOnceTheGroupHasChanged) {
  DecSymbolGuard symbol(',');
  std::vector<std::vector<const char*>> seen;
  QObject::connect(Button("point"), &widgets::SpeedButton::UserClicked,
                   [&] { seen.push_back(DownButtons()); });
  Send(Button("point"), kPress);
  EXPECT_EQ(DownButtons(), std::vector<const char*>{"comma"}) << "pressing alone changes nothing";
  Send(Button("point"), kRelease);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::vector<const char*>{"point"});
}

TEST_F(SpeedButtonTest, PressingFromTheProgramRaisesNoClick) {
  DecSymbolGuard symbol('x');
  int clicks = 0;
  for (const char* name : {"comma", "point", "User"})
    QObject::connect(Button(name), &widgets::SpeedButton::UserClicked, [&] { ++clicks; });
  window.Ops().SetDown(SpeedButtonId::point);
  EXPECT_EQ(DownButtons(), std::vector<const char*>{"point"});
  window.Ops().SetDown(SpeedButtonId::point);
  EXPECT_EQ(DownButtons(), std::vector<const char*>{"point"});
  window.Ops().SetDown(SpeedButtonId::User);
  EXPECT_EQ(DownButtons(), std::vector<const char*>{"User"});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(DecSymbol, 'x');
}

TEST(SpeedButtonGroup, IsMadeOfTheSameIndexUnderTheSameParent) {
  QWidget first_parent;
  QWidget second_parent;
  widgets::SpeedButton a(&first_parent), b(&first_parent), other_index(&first_parent),
      elsewhere(&second_parent);
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  other_index.SetGroupIndex(2);
  elsewhere.SetGroupIndex(1);
  a.SetDown(true);
  other_index.SetDown(true);
  elsewhere.SetDown(true);
  b.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  EXPECT_TRUE(other_index.Down());
  EXPECT_TRUE(elsewhere.Down());
  b.SetDown(false);
  EXPECT_TRUE(b.Down()) << "the group is never all up";

  widgets::SpeedButton loose(&first_parent);
  loose.SetDown(true);
  EXPECT_FALSE(loose.Down()) << "a button of no group cannot stay pressed";
}

// What the buttons look like. The comma picture's black square covers columns 6-14 of rows
// 3-11, the point picture's columns 8-16 of rows 4-12; the face starts 2 pixels inside
// the 30 by 30 button, and the pictures touch its left edge.
class SpeedButtonLook : public SpeedButtonTest {
 protected:
  QImage Picture(const char* name) { return Button(name)->grab().toImage(); }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
};

TEST_F(SpeedButtonLook, PicturesSitAtTheLeftCentredAndMoveWhenPushedIn) {
  window.Ops().SetDown(SpeedButtonId::point);
  const QImage comma_up = Picture("comma");
  const QImage point_down = Picture("point");
  // comma (22 by 27) from (2, 2); point (24 by 24) centred: from (2, 3), pushed in (3, 4).
  EXPECT_EQ(At(comma_up, 2 + 6, 2 + 3), QColor(Qt::black));
  EXPECT_EQ(At(comma_up, 2 + 5, 2 + 3), QColor(widgets::kButtonFace));
  EXPECT_EQ(At(comma_up, 2 + 8, 2 + 25), QColor(Qt::black)) << "the tail's last pixel";
  EXPECT_EQ(At(point_down, 3 + 8, 4 + 4), QColor(Qt::black));
  EXPECT_NE(At(point_down, 2 + 8, 3 + 3), QColor(Qt::black));
  for (const QImage& image : {comma_up, point_down})
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_NE(At(image, x, y), QColor(192, 192, 192)) << "silver is transparent, at " << x << "," << y;

  // Held under the mouse, a released button is pushed in, and comes out when the pointer
  // leaves it.
  Send(Button("comma"), kPress);
  EXPECT_EQ(At(Picture("comma"), 3 + 6, 3 + 3), QColor(Qt::black));
  EXPECT_NE(At(Picture("comma"), 2 + 6, 2 + 3), QColor(Qt::black));
  Send(Button("comma"), kMoveOut);
  EXPECT_EQ(Picture("comma"), comma_up);
  Send(Button("comma"), kReleaseOut);
  EXPECT_EQ(Picture("comma"), comma_up);
}

TEST_F(SpeedButtonLook, TransparentPixelsShowTheCheckeredFaceOnlyWhenDown) {
  window.Ops().SetDown(SpeedButtonId::point);
  const QImage point_down = Picture("point");
  // Two neighbouring pixels of the picture's silver area show the two colours of the
  // checkered face.
  const QColor a = At(point_down, 3 + 2, 4 + 2);
  const QColor b = At(point_down, 3 + 3, 4 + 2);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == QColor(Qt::white) || b == QColor(Qt::white));

  // The comma picture is 27 pixels high and overlaps the inner bottom edge (row 28): while
  // released, its silver bottom row is painted in the button face over the edge, since the
  // comma is not transparent; the transparent point lets the edge show.
  const QImage comma_up = Picture("comma");
  window.Ops().SetDown(SpeedButtonId::comma);
  const QImage point_up = Picture("point");
  const QImage comma_down = Picture("comma");
  EXPECT_EQ(At(comma_up, 10, 28), QColor(widgets::kButtonFace));
  EXPECT_NE(At(point_up, 10, 28), QColor(widgets::kButtonFace));
  // Pressed, the comma is transparent too: its face's checker shows between the strokes.
  EXPECT_NE(At(comma_down, 3 + 2, 3 + 1), At(comma_down, 3 + 3, 3 + 1));
}

TEST_F(SpeedButtonLook, UserCaptionIsCentredAtTheTopOfTheFace) {
  window.Ops().SetDown(SpeedButtonId::comma);
  const auto ink = [](const QImage& image) {
    QRect box;
    for (int y = 2; y < image.height() - 2; ++y)
      for (int x = 2; x < image.width() - 2; ++x)
        if (image.pixelColor(x, y).lightness() < 80) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect up = ink(Picture("User"));
  ASSERT_FALSE(up.isEmpty());
  EXPECT_LE(up.top(), 2 + 4) << "the text's line starts at the face's top edge";
  EXPECT_LE(std::abs(up.left() - (60 - 1 - up.right())), 2) << "centred horizontally";

  window.Ops().SetDown(SpeedButtonId::User);
  const QRect down = ink(Picture("User"));
  EXPECT_EQ(down.topLeft(), up.topLeft() + QPoint(1, 1));
}

TEST_F(SpeedButtonTest, NeverTakeTheFocus) {
  for (const char* name : {"comma", "point", "User"}) EXPECT_EQ(Button(name)->focusPolicy(), Qt::NoFocus);
}

struct KeyCase {
  const char* what;
  const char* focus;  // the control that has the focus
  Qt::Key key;        // with Alt
  const char* down_after;
  char symbol_after;  // DecSymbol is 'x' before, comma the pressed button
  const char* edit5_after;
};

// Each key clicks its button as the mouse does, whichever control has the focus, and the
// focus stays there: in the entry box, which would otherwise take Alt+comma as a comma.
TEST_F(SpeedButtonTest, KeysClickTheButtonsAsTheMouseDoes) {
  const KeyCase cases[] = {
      {"Alt+period on Read", "ReadDecSymbol", Qt::Key_Period, "point", '.', "ab"},
      {"Alt+comma in the entry", "Edit1", Qt::Key_Comma, "comma", ',', "ab"},
      {"Alt+U in User Value", "Edit5", Qt::Key_U, "User", 'a', "ab   "},
      {"Alt+U on Info", "Button5", Qt::Key_U, "User", 'a', "ab   "},
  };
  ShowAndActivate();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    DecSymbolGuard symbol('x');
    window.Ops().SetDown(SpeedButtonId::comma);
    window.Ops().SetText(EditId::Edit5, "ab");
    window.Ops().SetText(EditId::Edit1, "12");
    QWidget* focus = Control(c.focus);
    focus->setFocus(Qt::TabFocusReason);
    int clicks = 0;
    std::vector<std::vector<const char*>> down_at_click;
    std::vector<QMetaObject::Connection> counters;
    for (const char* name : {"comma", "point", "User"})
      counters.push_back(QObject::connect(Button(name), &widgets::SpeedButton::UserClicked, [&] {
        ++clicks;
        down_at_click.push_back(DownButtons());
      }));

    QTest::keyClick(focus, c.key, Qt::AltModifier);

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(down_at_click, std::vector<std::vector<const char*>>{{c.down_after}});
    EXPECT_EQ(DecSymbol, c.symbol_after);
    EXPECT_EQ(window.Ops().Text(EditId::Edit5), c.edit5_after);
    EXPECT_EQ(window.Ops().Text(EditId::Edit1), "12");
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(beeps, 0);
    for (const auto& counter : counters) QObject::disconnect(counter);
  }
}

// The keys belong to the window: in another window of the program (the help window, say)
// they click nothing.
TEST_F(SpeedButtonTest, KeysDoNothingInAnotherWindow) {
  ShowAndActivate();
  DecSymbolGuard symbol('x');
  const std::vector<const char*> down_before = DownButtons();
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  for (const Qt::Key key : {Qt::Key_Comma, Qt::Key_Period, Qt::Key_U})
    QTest::keyClick(&other, key, Qt::AltModifier);
  EXPECT_EQ(DecSymbol, 'x');
  EXPECT_EQ(DownButtons(), down_before);
}

// No push button's caption marks one of the speed buttons' keys as its own.
TEST_F(SpeedButtonTest, NoCaptionTakesTheirKeys) {
  for (const auto* button : window.findChildren<QAbstractButton*>()) {
    const QKeySequence own = QKeySequence::mnemonic(button->text());
    for (const char* name : {"comma", "point", "User"}) {
      ASSERT_FALSE(Button(name)->Shortcut().isEmpty()) << name;
      EXPECT_NE(own, Button(name)->Shortcut()) << button->objectName().toStdString() << " and " << name;
    }
  }
}
