// What the window tells a screen reader through Qt's accessibility framework: the role,
// name and state of every control, the events that announce a new caption or pressed
// state, and the speed buttons' press action.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <set>
#include <string>
#include <vector>

#include "dec_symbol_guard.h"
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
    window.SetCaption(LabelId::Label3, c.caption);
    EXPECT_EQ(Seen(QAccessible::NameChanged), std::vector<std::string>{std::string("Label3:") + c.name});
  }
}

TEST_F(AccessibilityTest, PressedStateFollowsTheGroupWithEvents) {
  DecSymbolGuard symbol('x');
  // From the program: the released button and the pressed one both announce their change.
  window.SetDown(SpeedButtonId::point);
  EXPECT_EQ(Checked(), std::vector<std::string>{"point"});
  std::multiset<std::string> changed;
  for (const SeenEvent& e : seen)
    if (e.type == QAccessible::StateChanged) changed.insert(e.control);
  EXPECT_EQ(changed, (std::multiset<std::string>{"comma", "point"}));

  // Pressing the pressed button again changes nothing.
  seen.clear();
  window.SetDown(SpeedButtonId::point);
  EXPECT_TRUE(Seen(QAccessible::StateChanged).empty());

  // From the user's mouse.
  platform::SpeedButton* user = Control<platform::SpeedButton>("User");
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
    window.SetDown(SpeedButtonId::comma);
    window.SetText(EditId::Edit5, c.edit5_before);
    // The handler runs once, with the group already changed.
    std::vector<std::vector<std::string>> checked_at_click;
    const auto probe =
        QObject::connect(Control<platform::SpeedButton>(c.target), &platform::SpeedButton::Clicked,
                         [&] { checked_at_click.push_back(Checked()); });
    Press(c.target);
    QObject::disconnect(probe);
    EXPECT_EQ(checked_at_click, std::vector<std::vector<std::string>>{{c.checked_after}});
    EXPECT_EQ(Checked(), std::vector<std::string>{c.checked_after});
    EXPECT_EQ(DecSymbol, c.symbol_after);
    EXPECT_EQ(window.Text(EditId::Edit5), c.edit5_after);
  }
}

TEST_F(AccessibilityTest, PressActionDoesNothingWhileAModalBoxBlocksTheWindow) {
  DecSymbolGuard symbol('x');
  ShowAndActivate();
  DecSymbol = 'x';
  window.SetDown(SpeedButtonId::comma);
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
