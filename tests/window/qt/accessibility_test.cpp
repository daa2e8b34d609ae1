// SPDX-License-Identifier: MIT
// What the window tells a screen reader through Qt's accessibility framework: the role,
// name and state of every control, the events that announce a new caption or pressed
// state, and the speed buttons' press action.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "base/edit_limit.h"
#include "support/dec_symbol_guard.h"
#include "widgets/speed_button.h"
#include "window_fixture.h"

namespace {

// An event as a screen reader would get it: the control's name, the event, and the
// control's name at the moment of the event.
struct SeenEvent {
  std::string control;
  QAccessible::Event type;
  QString name;
};

std::vector<SeenEvent>* g_seen = nullptr;

void RecordEvent(QAccessibleEvent* event) {
  if (!g_seen || !event->object()) return;
  QAccessibleInterface* iface = event->accessibleInterface();
  g_seen->push_back({event->object()->objectName().toStdString(), event->type(),
                     iface ? iface->text(QAccessible::Name) : QString()});
}

// Accessibility switched on as a screen reader's arrival does it, with the events going to
// a recorder instead of a bridge. The offscreen platform has no bridge that would do it.
class AccessibilityTest : public WindowTest {
 protected:
  AccessibilityTest() {
    platform_accessibility_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform_accessibility_) platform_accessibility_->setActive(true);
    previous_handler_ = QAccessible::installUpdateHandler(&RecordEvent);
    g_seen = &seen;
  }
  ~AccessibilityTest() override {
    g_seen = nullptr;
    QAccessible::installUpdateHandler(previous_handler_);
    if (platform_accessibility_) platform_accessibility_->setActive(false);
  }

  void SetUp() override { ASSERT_TRUE(QAccessible::isActive()) << "accessibility cannot be switched on"; }

  QAccessibleInterface* Interface(const char* name) {
    QWidget* control = Control(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
  }

  // The events of one kind, as "control:name" texts in the order raised.
  std::vector<std::string> Seen(QAccessible::Event type) const {
    std::vector<std::string> out;
    for (const SeenEvent& e : seen)
      if (e.type == type) out.push_back(e.control + ":" + e.name.toStdString());
    return out;
  }

  // The speed buttons that a screen reader sees as checked and as pressed.
  std::vector<std::string> Checked() {
    std::vector<std::string> out;
    for (const char* name : {"comma", "point", "User"}) {
      const QAccessible::State state = Interface(name)->state();
      EXPECT_EQ(state.checked, state.pressed) << name;
      if (state.checked) out.push_back(name);
    }
    return out;
  }

  void Press(const char* name) {
    QAccessibleActionInterface* actions = Interface(name)->actionInterface();
    ASSERT_NE(actions, nullptr) << name;
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()}) << name;
    actions->doAction(QAccessibleActionInterface::pressAction());
  }

  std::vector<SeenEvent> seen;

 private:
  QPlatformAccessibility* platform_accessibility_ = nullptr;
  QAccessible::UpdateHandler previous_handler_ = nullptr;
};

enum : unsigned { kFocusable = 1, kCheckable = 2, kChecked = 4 };

struct ControlCase {
  const char* control;
  QAccessible::Role role;
  const char* name;
  unsigned states;
  const char* text = nullptr;  // an edit box's contents, through its text interface
};

constexpr auto kGroup = QAccessible::Grouping;
constexpr auto kButton = QAccessible::Button;
constexpr auto kLabel = QAccessible::StaticText;
constexpr auto kEdit = QAccessible::EditableText;

// All 27 controls as the window is created: comma is the pressed button.
const ControlCase kControls[] = {
    {"GroupBox1", kGroup, " -1- Your Windows Setting ", 0},
    {"ReadDecSymbol", kButton, "Read", kFocusable},
    {"Label1", kLabel, "The decimal Symbol is the ", 0},
    {"Label2", kLabel, "Your computer can  ", 0},
    {"CloseButton", kButton, "Exit", kFocusable},
    {"Label3", kLabel, "     ", 0},
    {"Label4", kLabel, "run GORVA", 0},
    {"GroupBox2", kGroup, "-2- Select your own setting ", 0},
    {"comma", kButton, "comma", kCheckable | kChecked},
    {"point", kButton, "point", kCheckable},
    {"GroupBox3", kGroup, "-3- Enter a Number ", 0},
    {"Edit1", kEdit, "Enter a Number", kFocusable, ""},
    {"Convert", kButton, "Convert to . String", kFocusable},
    {"GroupBox4", kGroup, " Save Data ", 0},
    {"Button1", kButton, "Save", kFocusable},
    {"Button2", kButton, "Open File", kFocusable},
    {"GroupBox5", kGroup, " Read Dat from File ", 0},
    {"Button3", kButton, "Read Back", kFocusable},
    {"Edit2", kEdit, "First number read from file", kFocusable, "0.0"},
    {"Edit3", kEdit, "Second number read from file", kFocusable, "0.0"},
    {"GroupBox6", kGroup, " Use the Numbers ", 0},
    {"Edit4", kEdit, "Sum", kFocusable, "SUM"},
    {"Button4", kButton, "ADD", kFocusable},
    {"Button5", kButton, "Info", kFocusable},
    {"User", kButton, "User", kCheckable},
    {"Edit5", kEdit, "User Value", kFocusable, ""},
    {"Label5", kLabel, "User Value", 0},
};

}  // namespace

TEST_F(AccessibilityTest, EveryControlHasItsRoleNameAndState) {
  std::set<std::string> listed;
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.control);
    listed.insert(c.control);
    QAccessibleInterface* iface = Interface(c.control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
    const QAccessible::State state = iface->state();
    EXPECT_EQ(bool(state.focusable), bool(c.states & kFocusable));
    EXPECT_EQ(bool(state.checkable), bool(c.states & kCheckable));
    EXPECT_EQ(bool(state.checked), bool(c.states & kChecked));
    // A screen reader walks down from the window: each control is the child of its group
    // box or of the client area.
    ASSERT_NE(iface->parent(), nullptr);
    EXPECT_EQ(iface->parent()->object(), Control(c.control)->parentWidget());
    if (c.text) {
      QAccessibleTextInterface* text = iface->textInterface();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), c.text);
    }
  }
  EXPECT_EQ(listed.size(), 27u);

  // Nothing of the window's own is left out.
  std::set<std::string> named;
  for (QWidget* w : window.findChild<QWidget*>(QStringLiteral("ClientArea"))->findChildren<QWidget*>())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_")))
      named.insert(w->objectName().toStdString());
  EXPECT_EQ(named, listed);
}

TEST_F(AccessibilityTest, ReadAnnouncesTheNewSymbolAndVerdict) {
  DecSymbolGuard symbol(',');
  Control<QPushButton>("ReadDecSymbol")->click();
  EXPECT_EQ(Seen(QAccessible::NameChanged), (std::vector<std::string>{"Label3:,", "Label4:NOT run GORVA."}));

  // The same captions again change nothing and announce nothing.
  seen.clear();
  Control<QPushButton>("ReadDecSymbol")->click();
  EXPECT_TRUE(Seen(QAccessible::NameChanged).empty());

  DecSymbol = '.';
  Control<QPushButton>("ReadDecSymbol")->click();
  EXPECT_EQ(Seen(QAccessible::NameChanged), (std::vector<std::string>{"Label3:.", "Label4:run GORVA."}));
}

TEST_F(AccessibilityTest, CaptionsAreNamedAsDrawn) {
  struct Case {
    const char* caption;
    const char* name;
  };
  const Case cases[] = {{"&", ""},   {"&&", "&"},    {"a&&b", "a&b"}, {"&x", "x"},
                        {"x&", "x"}, {"&&&y", "&y"}, {" ", " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    seen.clear();
    window.Ops().SetCaption(LabelId::Label3, c.caption);
    EXPECT_EQ(Seen(QAccessible::NameChanged), std::vector<std::string>{std::string("Label3:") + c.name});
  }
}

TEST_F(AccessibilityTest, PressedStateFollowsTheGroupWithEvents) {
  DecSymbolGuard symbol('x');
  // From the program: the released button and the pressed one both announce their change.
  window.Ops().SetDown(SpeedButtonId::point);
  EXPECT_EQ(Checked(), std::vector<std::string>{"point"});
  std::multiset<std::string> changed;
  for (const SeenEvent& e : seen)
    if (e.type == QAccessible::StateChanged) changed.insert(e.control);
  EXPECT_EQ(changed, (std::multiset<std::string>{"comma", "point"}));

  // Pressing the pressed button again changes nothing.
  seen.clear();
  window.Ops().SetDown(SpeedButtonId::point);
  EXPECT_TRUE(Seen(QAccessible::StateChanged).empty());

  // From the user's mouse.
  widgets::SpeedButton* user = Control<widgets::SpeedButton>("User");
  const QPoint centre(user->width() / 2, user->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, centre, user->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, user->mapToGlobal(centre), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(user, &press);
  QApplication::sendEvent(user, &release);
  EXPECT_EQ(Checked(), std::vector<std::string>{"User"});
  EXPECT_EQ(Seen(QAccessible::StateChanged).size(), 2u);
}

TEST_F(AccessibilityTest, PressActionClicksAsTheMouseDoes) {
  struct Case {
    const char* target;
    const char* edit5_before;
    const char* checked_after;
    char symbol_after;  // DecSymbol is 'x' before
    const char* edit5_after;
  };
  // comma is the pressed button before each press.
  const Case cases[] = {
      {"point", "", "point", '.', ""},
      {"comma", "", "comma", ',', ""},  // the pressed button: its handler still runs
      {"User", "ab", "User", 'a', "ab   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    DecSymbolGuard symbol('x');
    window.Ops().SetDown(SpeedButtonId::comma);
    window.Ops().SetText(EditId::Edit5, c.edit5_before);
    // The handler runs once, with the group already changed.
    std::vector<std::vector<std::string>> checked_at_click;
    const auto probe =
        QObject::connect(Control<widgets::SpeedButton>(c.target), &widgets::SpeedButton::UserClicked,
                         [&] { checked_at_click.push_back(Checked()); });
    Press(c.target);
    QObject::disconnect(probe);
    EXPECT_EQ(checked_at_click, std::vector<std::vector<std::string>>{{c.checked_after}});
    EXPECT_EQ(Checked(), std::vector<std::string>{c.checked_after});
    EXPECT_EQ(DecSymbol, c.symbol_after);
    EXPECT_EQ(window.Ops().Text(EditId::Edit5), c.edit5_after);
  }
}

// The key of each speed button is its press action's key binding, which Qt's AT-SPI bridge
// hands to screen readers.
TEST_F(AccessibilityTest, PressActionHasTheButtonsKey) {
  const std::pair<const char*, const char*> keys[] = {
      {"comma", "Alt+,"}, {"point", "Alt+."}, {"User", "Alt+U"}};
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    QAccessibleActionInterface* action = Interface(name)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{key});
  }
}

TEST_F(AccessibilityTest, PressActionDoesNothingWhileAModalBoxBlocksTheWindow) {
  DecSymbolGuard symbol('x');
  ShowAndActivate();
  DecSymbol = 'x';
  window.Ops().SetDown(SpeedButtonId::comma);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tarvik Demo Program"), QStringLiteral("x"),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  Press("point");
  EXPECT_EQ(Checked(), std::vector<std::string>{"comma"});
  EXPECT_EQ(DecSymbol, 'x');
  box.close();
  Press("point");
  EXPECT_EQ(Checked(), std::vector<std::string>{"point"});
  EXPECT_EQ(DecSymbol, '.');
}

namespace {

// A screen reader's write into an edit box, and the paste that it must equal: the same
// text put in place of the same characters.
enum class Write { Insert, Replace, Value, Delete };

struct WriteCase {
  const char* what;
  const char* box;
  char symbol;
  QString before;
  Write write;
  int start, end;  // Insert: at start; Replace, Delete: start to end; Value: the whole text
  QString text;
  QString after;
  int beeps;
};

}  // namespace

TEST_F(AccessibilityTest, TextWritesGoInAsAPasteAtThatPlaceDoes) {
  const QString full(static_cast<int>(base::kEditMaxLength), QLatin1Char('7'));
  const QString nearly_full = full.left(full.size() - 3);
  const WriteCase cases[] = {
      {"a line break cuts the text, not the box", "Edit2", ',', QStringLiteral("123456"), Write::Insert, 2, 2,
       QStringLiteral("X\nY"), QStringLiteral("12X3456"), 0},
      {"a full box takes nothing and keeps all", "Edit2", ',', full, Write::Insert, 5, 5,
       QStringLiteral("0123456789"), full, 0},
      {"a nearly full box takes what has room", "Edit3", ',', nearly_full, Write::Insert,
       static_cast<int>(nearly_full.size()), static_cast<int>(nearly_full.size()), QStringLiteral("abcdef"),
       nearly_full + QStringLiteral("abc"), 0},
      {"the contents, cut at a line break", "Edit5", ',', QStringLiteral("ab"), Write::Value, 0, 0,
       QStringLiteral("1\r\n2"), QStringLiteral("1"), 0},
      {"a range replaced", "Edit4", ',', QStringLiteral("SUM"), Write::Replace, 1, 2, QStringLiteral("x\ty"),
       QStringLiteral("Sx\tyM"), 0},
      {"a range deleted", "Edit4", ',', QStringLiteral("SUM"), Write::Delete, 0, 1, QString(),
       QStringLiteral("UM"), 0},
      // The entry's key filter: a write that typing would not make is refused whole.
      {"the data line into the entry", "Edit1", ',', QString(), Write::Value, 0, 0, QStringLiteral("1,5;2,5"),
       QString(), 1},
      {"the data line inserted", "Edit1", ',', QStringLiteral("7"), Write::Insert, 1, 1,
       QStringLiteral("1,5;2,5"), QStringLiteral("7"), 1},
      {"a number into the entry", "Edit1", ',', QString(), Write::Value, 0, 0, QStringLiteral("-12,5"),
       QStringLiteral("-12,5"), 0},
      {"a second symbol", "Edit1", ',', QStringLiteral("1,5"), Write::Insert, 1, 1, QStringLiteral(","),
       QStringLiteral("1,5"), 1},
      {"new contents over the symbol, symbol first", "Edit1", ',', QStringLiteral("1,5"), Write::Replace, 0,
       3, QStringLiteral(",5"), QStringLiteral("1,5"), 1},
      {"new contents over the symbol", "Edit1", ',', QStringLiteral("1,5"), Write::Value, 0, 0,
       QStringLiteral("2,5"), QStringLiteral("2,5"), 0},
      {"the symbol deleted", "Edit1", ',', QStringLiteral("1,5"), Write::Delete, 1, 2, QString(),
       QStringLiteral("15"), 0},
  };
  ShowAndActivate();
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    DecSymbolGuard symbol(c.symbol);
    auto* box = Control<QLineEdit>(c.box);
    box->setFocus();
    const int start = c.write == Write::Value ? 0 : c.start;
    const int end = c.write == Write::Value    ? static_cast<int>(c.before.size())
                    : c.write == Write::Insert ? c.start
                                               : c.end;

    // The paste, from the keyboard, of the same text in place of the same characters.
    box->setText(c.before);
    box->setSelection(start, end - start);
    if (start == end) box->setCursorPosition(start);
    beeps = 0;
    if (c.write == Write::Delete) {
      QTest::keyClick(box, Qt::Key_Delete);
    } else {
      QGuiApplication::clipboard()->setText(c.text);
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    }
    EXPECT_EQ(box->text(), c.after) << "pasted";
    EXPECT_EQ(beeps, c.beeps) << "pasted";

    // The same through the box's accessible interface.
    box->setText(c.before);
    box->end(false);
    beeps = 0;
    QAccessibleInterface* iface = Interface(c.box);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    switch (c.write) {
      case Write::Insert:
        editable->insertText(c.start, c.text);
        break;
      case Write::Replace:
        editable->replaceText(c.start, c.end, c.text);
        break;
      case Write::Value:
        iface->setText(QAccessible::Value, c.text);
        break;
      case Write::Delete:
        editable->deleteText(c.start, c.end);
        break;
    }
    EXPECT_EQ(box->text(), c.after) << "written";
    EXPECT_EQ(beeps, c.beeps) << "written";
  }
}

TEST_F(AccessibilityTest, ButtonPressesRunNothingWhileTheErrorBoxIsOpen) {
  DecSymbolGuard symbol(',');
  ShowAndActivate();
  const auto press = [this](const char* name) {
    QAccessibleActionInterface* actions = Interface(name)->actionInterface();
    ASSERT_NE(actions, nullptr) << name;
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction())) << name;
    actions->doAction(QAccessibleActionInterface::pressAction());
  };
  window.Ops().SetText(EditId::Edit1, "1,5");
  window.Ops().SetText(EditId::Edit2, "x");  // no number: ADD reports it in the error box
  // Every error box that opens is counted; once the presses have had time to click, each
  // is closed with OK, so that boxes stacked by a failing build close too.
  std::set<QMessageBox*> boxes;
  QElapsedTimer since_presses;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      boxes.insert(box);
      if (!since_presses.isValid()) {
        since_presses.start();
        for (int i = 0; i < 20; ++i) {
          press("Button4");  // ADD
          press("Convert");
        }
      }
      // Long enough for a click that a press would have started, animated or not.
      if (since_presses.elapsed() > 300) box->button(QMessageBox::Ok)->click();
    }
  });
  watch.start(10);
  press("Button4");
  // The click comes from the event loop; each box runs its own loop until it closes.
  for (int i = 0; i < 100 && !since_presses.isValid(); ++i) QTest::qWait(20);
  watch.stop();
  ASSERT_TRUE(since_presses.isValid()) << "no error box";
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(window.Ops().Text(EditId::Edit1), "1,5") << "Convert ran under the box";

  // With the box closed, a press clicks.
  press("Convert");
  for (int i = 0; i < 50 && window.Ops().Text(EditId::Edit1) != "1.5"; ++i) QTest::qWait(20);
  EXPECT_EQ(window.Ops().Text(EditId::Edit1), "1.5");
}

TEST_F(AccessibilityTest, TextWritesChangeNothingWhileTheErrorBoxIsOpen) {
  DecSymbolGuard symbol(',');
  ShowAndActivate();
  window.Ops().SetText(EditId::Edit1, "1,5");
  window.Ops().SetText(EditId::Edit2, "x");  // no number: ADD reports it in the error box
  auto* entry = Control<QLineEdit>("Edit1");
  auto* first = Control<QLineEdit>("Edit2");
  entry->setCursorPosition(1);
  // Every kind of write, into the filtered entry and into a plain box, from inside the
  // error box's own loop.
  const auto write_all = [this] {
    for (const char* name : {"Edit1", "Edit2"}) {
      QAccessibleInterface* iface = Interface(name);
      QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
      QAccessibleTextInterface* text = iface->textInterface();
      ASSERT_NE(editable, nullptr) << name;
      ASSERT_NE(text, nullptr) << name;
      iface->setText(QAccessible::Value, QStringLiteral("7"));
      editable->insertText(0, QStringLiteral("2"));
      editable->replaceText(0, 1, QStringLiteral("3"));
      editable->deleteText(0, 1);
      text->setCursorPosition(0);
      text->setSelection(0, 0, 1);
    }
  };
  bool written = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible() || written) continue;
      written = true;
      write_all();
      box->button(QMessageBox::Ok)->click();
    }
  });
  watch.start(10);
  Interface("Button4")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  for (int i = 0; i < 100 && !written; ++i) QTest::qWait(20);
  watch.stop();
  ASSERT_TRUE(written) << "no error box";
  EXPECT_EQ(window.Ops().Text(EditId::Edit1), "1,5");
  EXPECT_EQ(window.Ops().Text(EditId::Edit2), "x");
  EXPECT_EQ(entry->cursorPosition(), 1);
  EXPECT_FALSE(entry->hasSelectedText());
  EXPECT_FALSE(first->hasSelectedText());

  // With the box closed, the same write goes in.
  Interface("Edit2")->setText(QAccessible::Value, QStringLiteral("7"));
  EXPECT_EQ(window.Ops().Text(EditId::Edit2), "7");
}
