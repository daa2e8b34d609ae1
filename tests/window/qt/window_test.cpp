// SPDX-License-Identifier: MIT
// The main window as the user meets it: its controls and their layout, the window's own
// properties, tab order and tooltips, the first activation, and the end of the program.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/dec_symbol_guard.h"
#include "widgets/classic_look.h"
#include "widgets/group_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"
#include "widgets/window_placement.h"
#include "window_fixture.h"

namespace {

// One expected control: the layout test compares every field with the live widget, and the tooltip
// test walks the same rows for their names. A row with a wrong name therefore fails in both.
struct ControlRow {
  const char* name;
  const char* parent;  // nullptr: the window's client area
  // Left and top are relative to the parent named above, because they are compared with
  // QWidget::pos(). "Edit5" at 189, 26 is measured from the corner of GroupBox2, not of the
  // window.
  int left, top, width, height;
  const char* text;
  int font_pixels;
  bool bold;
};

// Every control of the window. Labels size themselves to their caption, so their width
// and height are checked against the caption instead of the figures here.
const ControlRow kLayout[] = {
    {"GroupBox1", nullptr, 3, 8, 280, 65, " -1- Your Windows Setting ", 12, false},
    {"Label1", "GroupBox1", 71, 18, 148, 15, "The decimal Symbol is the ", 12, false},
    {"Label2", "GroupBox1", 71, 38, 109, 15, "Your computer can  ", 12, false},
    {"Label3", "GroupBox1", 219, 9, 25, 22, "     ", 19, false},
    {"Label4", "GroupBox1", 178, 38, 50, 15, "run GORVA", 12, false},
    {"ReadDecSymbol", "GroupBox1", 8, 34, 55, 20, "Read", 12, false},
    {"CloseButton", nullptr, 5, 351, 78, 25, "Exit", 12, false},
    {"GroupBox2", nullptr, 3, 73, 280, 64, "-2- Select your own setting ", 12, false},
    {"comma", "GroupBox2", 16, 21, 30, 30, "", 12, false},
    {"point", "GroupBox2", 63, 21, 30, 30, "", 12, false},
    {"User", "GroupBox2", 113, 21, 60, 30, "User", 16, true},
    {"Label5", "GroupBox2", 189, 10, 61, 15, "User Value", 12, false},
    {"Edit5", "GroupBox2", 189, 26, 64, 23, "", 12, false},
    {"GroupBox3", nullptr, 3, 138, 134, 49, "-3- Enter a Number ", 12, false},
    {"Edit1", "GroupBox3", 8, 16, 108, 25, "", 15, false},
    {"Convert", nullptr, 152, 153, 121, 25, "Convert to . String", 12, false},
    {"GroupBox4", nullptr, 3, 187, 280, 48, " Save Data ", 12, false},
    {"Button1", "GroupBox4", 88, 16, 75, 25, "Save", 12, false},
    {"Button2", "GroupBox4", 196, 16, 75, 25, "Open File", 12, false},
    {"GroupBox5", nullptr, 3, 237, 280, 54, " Read Dat from File ", 12, false},
    {"Button3", "GroupBox5", 192, 21, 83, 25, "Read Back", 12, false},
    {"Edit2", "GroupBox5", 8, 20, 80, 23, "0.0", 12, false},
    {"Edit3", "GroupBox5", 102, 20, 80, 23, "0.0", 12, false},
    {"GroupBox6", nullptr, 3, 296, 280, 49, " Use the Numbers ", 12, false},
    {"Edit4", "GroupBox6", 144, 20, 101, 23, "SUM", 12, false},
    {"Button4", "GroupBox6", 16, 21, 68, 22, "ADD", 12, false},
    {"Button5", nullptr, 203, 352, 78, 25, "Info", 12, false},
};

// Reads the visible text whatever the widget's class, trying each class in turn because captions
// and texts have different accessors. A widget of no listed class, or a null pointer, yields "<no
// text>" instead of an empty string: comma, point and several edit boxes are expected to be empty,
// and an unknown widget must not pass for one of them.
QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<widgets::Label*>(control)) return label->Caption();
  if (auto* box = qobject_cast<widgets::GroupBox*>(control)) return box->Caption();
  if (auto* speed = qobject_cast<widgets::SpeedButton*>(control)) return speed->Caption();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  return QStringLiteral("<no text>");
}

std::string FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : "<none>";
}

}  // namespace

// Looks every row up by object name and compares parent, position, size, text and font.
// SCOPED_TRACE names the row in a failure, since the checks themselves are the same for all of
// them.
TEST_F(WindowTest, EveryControlHasItsPlaceTextAndFont) {
  QWidget* client = Control("ClientArea");
  int controls = 0;
  for (const ControlRow& row : kLayout) {
    SCOPED_TRACE(row.name);
    QWidget* control = Control(row.name);
    // Control() has already recorded a failure for a missing name; the assertion is here to end
    // the test before the pointer is used.
    ASSERT_NE(control, nullptr);
    ++controls;
    QWidget* parent = row.parent ? Control(row.parent) : client;
    EXPECT_EQ(control->parentWidget(), parent);
    EXPECT_EQ(control->pos(), QPoint(row.left, row.top));
    // The size is worked out from the control's actual font, so the check holds whatever metrics
    // the machine's fonts give the text.
    if (auto* label = qobject_cast<widgets::Label*>(control)) {
      EXPECT_EQ(control->size(), widgets::CaptionSize(control->font(), label->Caption()));
    } else {
      EXPECT_EQ(control->size(), QSize(row.width, row.height));
    }
    EXPECT_EQ(TextOf(control), QString::fromLatin1(row.text));
    EXPECT_EQ(control->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(control->font().pixelSize(), row.font_pixels);
    EXPECT_EQ(control->font().bold(), row.bold);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      EXPECT_FALSE(edit->isReadOnly());
    }
  }
  // This counts rows of kLayout, so adding or removing a row means changing the figure as well.
  EXPECT_EQ(controls, 27);
}

TEST_F(WindowTest, WindowIsCaptionedAndCentredWithItsFrameAroundTheClientArea) {
  ShowAndActivate();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvik Demo"));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
  EXPECT_EQ(Control("ClientArea")->palette().color(QPalette::Window), QColor(widgets::kButtonFace));

  // The client area is the layout's 286 by 381 whatever the frame; the offscreen platform
  // draws a frame of its own, and that frame, around the client, is what is centred.
  EXPECT_EQ(window.geometry().size(), QSize(286, 381));
  const QRect frame = window.frameGeometry();
  // Without a frame wider than the client area, centring the client and centring the frame would
  // give the same origin, and the last check could not tell them apart.
  EXPECT_GT(frame.width(), 286);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(frame.topLeft(),
            QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
}

// The window builds its controls with its own font as Qt's default, so that no
// edit box loads the default font for nothing; message boxes and tooltips keep theirs.
TEST(WindowFonts, BuildingTheWindowLeavesTheDefaultFontAsItWas) {
  // A family and size that no row of kLayout uses, so a window font left behind as the default
  // cannot be mistaken for this one.
  QFont desktop(QStringLiteral("Liberation Serif"));
  desktop.setPixelSize(17);
  const QFont before = QGuiApplication::font();
  QGuiApplication::setFont(desktop);
  std::make_unique<Form1Window>(*shell::Application).reset();  // built and gone again
  EXPECT_EQ(QGuiApplication::font(), desktop);
  // The application object is shared by all tests of the program, so its font has to be put back.
  // The check above is an EXPECT, which lets this line run even after a mismatch.
  QGuiApplication::setFont(before);
}

// The origin is half the space left over, rounded down: (1024 - 294) / 2 = 365 and (768 - 408) / 2
// = 180. With one pixel less each way, 729 / 2 gives 364 and 359 / 2 gives 179. A 200 by 300
// screen would give -47 and -54, which are raised to 0 so that the frame's top left corner stays
// on the screen.
TEST(WindowPlacement, CentresTheFrameAndNeverGoesOffTheTopLeft) {
  EXPECT_EQ(widgets::FirstShowPlacement::CentredOrigin({1024, 768}, {294, 408}), QPoint(365, 180));
  EXPECT_EQ(widgets::FirstShowPlacement::CentredOrigin({1023, 767}, {294, 408}), QPoint(364, 179));
  EXPECT_EQ(widgets::FirstShowPlacement::CentredOrigin({200, 300}, {294, 408}), QPoint(0, 0));
}

TEST_F(WindowTest, ScrollBarsAppearOnlyWhenTheWindowIsSmallerThanItsControls) {
  ShowAndActivate();
  const auto visible = [this](Qt::Orientation orientation) {
    // The scroll area is looked up at each call because the window may have none until it is made
    // too small; having none counts as showing no bar.
    const auto* scroll = window.findChild<QScrollArea*>();
    if (!scroll) return false;
    const QScrollBar* bar =
        orientation == Qt::Horizontal ? scroll->horizontalScrollBar() : scroll->verticalScrollBar();
    return bar->isVisible();
  };
  EXPECT_FALSE(visible(Qt::Horizontal));
  EXPECT_FALSE(visible(Qt::Vertical));
  // The window can be made as small as a scroll area lets it, before and after it has one.
  QScrollArea reference;
  // A frame would add its width to the reference's minimum size and spoil the comparison.
  reference.setFrameShape(QFrame::NoFrame);
  EXPECT_EQ(window.minimumSizeHint(), reference.minimumSizeHint());

  // The scroll bars come while an edit box has the focus and a selection: both stay.
  auto* edit = Control<QLineEdit>("Edit2");
  edit->setFocus();
  // Selects backwards in "0.0": from position 3 two characters to the left, which leaves ".0"
  // selected and the cursor at 1. A selection restored forwards would have the same text but the
  // cursor at 3, so the cursor check below tells the two apart.
  edit->setSelection(3, -2);
  // Narrower than the 286 pixels of the layout but 39 higher than its 381, which leaves the
  // horizontal bar room of its own. At exactly 381 the bar would cover part of the controls and
  // call up the vertical one too.
  window.resize(150, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(visible(Qt::Horizontal));
  EXPECT_FALSE(visible(Qt::Vertical));
  EXPECT_EQ(FocusName(), "Edit2");
  EXPECT_EQ(edit->selectionStart(), 1);
  EXPECT_EQ(edit->selectedText(), QStringLiteral(".0"));
  EXPECT_EQ(edit->cursorPosition(), 1);

  window.resize(150, 150);
  QCoreApplication::processEvents();
  EXPECT_TRUE(visible(Qt::Vertical));
  EXPECT_EQ(window.minimumSizeHint(), reference.minimumSizeHint());
  window.resize(Form1Window::kClientSize);
  QCoreApplication::processEvents();
  EXPECT_FALSE(visible(Qt::Horizontal));
  EXPECT_FALSE(visible(Qt::Vertical));
}

TEST_F(WindowTest, TabVisitsTheControlsInOrderBothWays) {
  ShowAndActivate();
  const std::vector<std::string> order = {"ReadDecSymbol", "CloseButton", "Edit5",   "Edit1", "Convert",
                                          "Button1",       "Button2",     "Button3", "Edit2", "Edit3",
                                          "Edit4",         "Button4",     "Button5"};
  ASSERT_EQ(FocusName(), order.front());
  // Runs one step past the last entry: at i = 13 the remainder is 0, so Tab on Button5 must wrap
  // round to ReadDecSymbol. Each key goes to the widget that has the focus at that moment.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), order[i % order.size()]);
  }
  // Starts on ReadDecSymbol, where the first loop ended, so the first Shift+Tab must wrap back to
  // Button5 (i = 12) and the last one returns to the start.
  for (std::size_t i = order.size(); i-- > 0;) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), order[i]);
  }
}

TEST_F(WindowTest, OnlyTheFourHintedControlsHaveTooltips) {
  const std::map<std::string, std::string> hints = {
      {"Convert", "Convert to String with ONLY a Point"},
      {"Button1", "Save in a comma separated File"},
      {"Button2", "Open File with Notepad"},
      {"Button4", "Convert to numbers and add"},
  };
  for (const ControlRow& row : kLayout) {
    const auto hint = hints.find(row.name);
    // A control without an entry in the map must have an empty tooltip, so a hint that turns up on
    // any other row fails as well.
    EXPECT_EQ(Control(row.name)->toolTip().toStdString(), hint == hints.end() ? "" : hint->second)
        << row.name;
  }
}

// The window is built and bound but never shown. The symbol is ';' so that a value read from it
// too early would differ from the initial ones expected here.
TEST_F(WindowTest, WindowFieldsHoldTheirInitialValuesUntilTheFirstActivation) {
  DecSymbolGuard symbol(';');
  EXPECT_EQ(Control<widgets::Label>("Label3")->Caption(), QStringLiteral("     "));
  EXPECT_EQ(Control<widgets::Label>("Label4")->Caption(), QStringLiteral("run GORVA"));
  EXPECT_TRUE(Control<widgets::SpeedButton>("comma")->Down());
  EXPECT_EQ(Control<QLineEdit>("Edit5")->text(), QString());
}

// With ';', neither comma nor point, the activation has to press User and put the symbol into
// Edit5.
TEST_F(WindowTest, FirstActivationFocusesReadAndShowsTheSymbolOnce) {
  DecSymbolGuard symbol(';');
  ShowAndActivate();
  EXPECT_EQ(FocusName(), "ReadDecSymbol");
  EXPECT_EQ(Control<widgets::Label>("Label3")->Caption(), QStringLiteral(";"));
  EXPECT_EQ(Control<widgets::Label>("Label4")->Caption(), QStringLiteral("NOT run GORVA."));
  EXPECT_TRUE(Control<widgets::SpeedButton>("User")->Down());
  EXPECT_FALSE(Control<widgets::SpeedButton>("comma")->Down());
  EXPECT_EQ(Control<QLineEdit>("Edit5")->text(), QStringLiteral(";"));

  // Coming back from another window raises no second activation event.
  DecSymbol = '.';
  // The symbol is now '.' while the window still shows ';', so a second run of the activation
  // handler would change Label3 and the pressed button.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  // Makes sure the window really became active again; otherwise the unchanged label would prove
  // nothing.
  EXPECT_EQ(QApplication::activeWindow(), &window);
  EXPECT_EQ(Control<widgets::Label>("Label3")->Caption(), QStringLiteral(";"));
  EXPECT_TRUE(Control<widgets::SpeedButton>("User")->Down());
}

// The symbol is changed before each click or key, so Label3 can only show the new one if the
// handler ran that time.
TEST_F(WindowTest, ButtonsRunTheirHandlersByMouseSpaceAndEnter) {
  DecSymbolGuard symbol('.');
  ShowAndActivate();
  auto* read = Control<QAbstractButton>("ReadDecSymbol");
  auto* label3 = Control<widgets::Label>("Label3");
  DecSymbol = ',';
  QTest::mouseClick(read, Qt::LeftButton);
  EXPECT_EQ(label3->Caption(), QStringLiteral(","));
  DecSymbol = ';';
  QTest::keyClick(read, Qt::Key_Space);
  EXPECT_EQ(label3->Caption(), QStringLiteral(";"));
  DecSymbol = '.';
  QTest::keyClick(read, Qt::Key_Return);
  EXPECT_EQ(label3->Caption(), QStringLiteral("."));
}

TEST_F(WindowTest, ClosingEndsTheProgramWhileAnotherWindowIsOpen) {
  ShowAndActivate();
  QWidget help;  // stands in for the help window, which keeps the application alive
  help.show();
  // Queued before Run() blocks: the zero timer fires once the event loop is running, and the click
  // on Exit then comes from inside it.
  QTimer::singleShot(0, &window,
                     [this] { QTest::mouseClick(Control<QAbstractButton>("CloseButton"), Qt::LeftButton); });
  // By default Qt ends the loop only when the last visible window closes, and the help window
  // stays open here. If closing the main window did not end the program itself, this call would
  // hang instead of failing.
  EXPECT_EQ(shell::Application->Run(window), 0);
  EXPECT_FALSE(window.isVisible());
}
