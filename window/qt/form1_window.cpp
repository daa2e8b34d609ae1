#include "window/qt/form1_window.h"

#include <QEvent>
#include <QFont>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/application.h"
#include "platform/qtext.h"
#include "platform/widgets/beep.h"
#include "platform/widgets/default_font.h"
#include "platform/widgets/edit.h"
#include "platform/widgets/group_box.h"
#include "platform/widgets/label.h"
#include "platform/widgets/push_button.h"
#include "platform/widgets/scroll_frame.h"
#include "platform/widgets/speed_button.h"
#include "platform/widgets/x11_window.h"
#include "window/form_fields.h"
#include "window/qt/form1_glyphs.h"

namespace {

constexpr const char* kCaption = "Tarvik Demo";
// WM_CLASS, instance and class alike; the desktop entry matches it.
constexpr const char* kWindowClass = "TarvikProject";

// Fonts are given by their character height: the em height, without the internal leading
// that the font's line adds above it. QFont::setPixelSize sets that same em height, so the
// heights carry over unchanged: 12 pixels for the window font, 19 for Label3, 16 for User,
// 15 for Edit1. ("Arial" is Liberation Sans through fontconfig, with Arial's metrics.)
constexpr int kWindowFontPixels = 12;

QFont Arial(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

enum class Kind { GroupBox, Button, Label, Edit, SpeedButton };

// The controls in the order in which the window creates them. Positions are relative to
// the parent: a group box, or (parent nullptr) the window's client area. The texts of the
// window fields (edit boxes, Label3, Label4) come from form_fields.
struct ControlDef {
  const char* name;
  Kind kind;
  const char* parent;
  int left, top, width, height;
  const char* text;
};

constexpr ControlDef kControls[] = {
    {"GroupBox1", Kind::GroupBox, nullptr, 3, 8, 280, 65, " -1- Your Windows Setting "},
    {"Label1", Kind::Label, "GroupBox1", 71, 18, 148, 15, "The decimal Symbol is the "},
    {"Label2", Kind::Label, "GroupBox1", 71, 38, 109, 15, "Your computer can  "},
    {"Label3", Kind::Label, "GroupBox1", 219, 9, 25, 22, form_fields::kLabel3},
    {"Label4", Kind::Label, "GroupBox1", 178, 38, 50, 15, form_fields::kLabel4},
    {"ReadDecSymbol", Kind::Button, "GroupBox1", 8, 34, 55, 20, "Read"},
    {"CloseButton", Kind::Button, nullptr, 5, 351, 78, 25, "Exit"},
    {"GroupBox2", Kind::GroupBox, nullptr, 3, 73, 280, 64, "-2- Select your own setting "},
    {"comma", Kind::SpeedButton, "GroupBox2", 16, 21, 30, 30, ""},
    {"point", Kind::SpeedButton, "GroupBox2", 63, 21, 30, 30, ""},
    {"User", Kind::SpeedButton, "GroupBox2", 113, 21, 60, 30, "User"},
    {"Label5", Kind::Label, "GroupBox2", 189, 10, 61, 15, "User Value"},
    {"Edit5", Kind::Edit, "GroupBox2", 189, 26, 64, 23, form_fields::kEdit5},
    {"GroupBox3", Kind::GroupBox, nullptr, 3, 138, 134, 49, "-3- Enter a Number "},
    {"Edit1", Kind::Edit, "GroupBox3", 8, 16, 108, 25, form_fields::kEdit1},
    {"Convert", Kind::Button, nullptr, 152, 153, 121, 25, "Convert to . String"},
    {"GroupBox4", Kind::GroupBox, nullptr, 3, 187, 280, 48, " Save Data "},
    {"Button1", Kind::Button, "GroupBox4", 88, 16, 75, 25, "Save"},
    {"Button2", Kind::Button, "GroupBox4", 196, 16, 75, 25, "Open File"},
    {"GroupBox5", Kind::GroupBox, nullptr, 3, 237, 280, 54, " Read Dat from File "},
    {"Button3", Kind::Button, "GroupBox5", 192, 21, 83, 25, "Read Back"},
    {"Edit2", Kind::Edit, "GroupBox5", 8, 20, 80, 23, form_fields::kEdit2},
    {"Edit3", Kind::Edit, "GroupBox5", 102, 20, 80, 23, form_fields::kEdit3},
    {"GroupBox6", Kind::GroupBox, nullptr, 3, 296, 280, 49, " Use the Numbers "},
    {"Edit4", Kind::Edit, "GroupBox6", 144, 20, 101, 23, form_fields::kEdit4},
    {"Button4", Kind::Button, "GroupBox6", 16, 21, 68, 22, "ADD"},
    {"Button5", Kind::Button, nullptr, 203, 352, 78, 25, "Info"},
};

// The only controls with a tooltip.
struct HintDef {
  const char* control;
  const char* hint;
};
constexpr HintDef kHints[] = {
    {"Convert", "Convert to String with ONLY a Point"},
    {"Button1", "Save in a comma separated File"},
    {"Button2", "Open File with Notepad"},
    {"Button4", "Convert to numbers and add"},
};

// Names for screen readers where a control's caption does not tell it apart: the two
// picture buttons by their control names, the edit boxes by the caption that titles them
// (the label above Edit5, the group boxes of the others), the read-back pair by their
// place in the data line, the sum by what it holds. The other controls are named by their
// captions.
struct AccessibleNameDef {
  const char* control;
  const char* name;
};
constexpr AccessibleNameDef kAccessibleNames[] = {
    {"comma", "comma"},
    {"point", "point"},
    {"Edit5", "User Value"},
    {"Edit1", "Enter a Number"},
    {"Edit2", "First number read from file"},
    {"Edit3", "Second number read from file"},
    {"Edit4", "Sum"},
};

// The order in which Tab moves the focus; the first one has it when the window opens.
constexpr const char* kTabOrder[] = {"ReadDecSymbol", "CloseButton", "Edit5",   "Edit1", "Convert",
                                     "Button1",       "Button2",     "Button3", "Edit2", "Edit3",
                                     "Edit4",         "Button4",     "Button5"};

// The controls that the window operations reach, each id with its control's name. An entry
// out of place or missing stops the build.
template <typename Id>
struct IdName {
  Id id;
  const char* name;
};
constexpr IdName<EditId> kEditNames[] = {{EditId::Edit1, "Edit1"},
                                         {EditId::Edit2, "Edit2"},
                                         {EditId::Edit3, "Edit3"},
                                         {EditId::Edit4, "Edit4"},
                                         {EditId::Edit5, "Edit5"}};
constexpr IdName<LabelId> kLabelNames[] = {{LabelId::Label1, "Label1"},
                                           {LabelId::Label2, "Label2"},
                                           {LabelId::Label3, "Label3"},
                                           {LabelId::Label4, "Label4"},
                                           {LabelId::Label5, "Label5"}};
constexpr IdName<SpeedButtonId> kSpeedButtonNames[] = {
    {SpeedButtonId::comma, "comma"}, {SpeedButtonId::point, "point"}, {SpeedButtonId::User, "User"}};

template <typename Id, std::size_t N>
constexpr bool EachAtItsId(const IdName<Id> (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].id) != i) return false;
  return true;
}
static_assert(std::size(kEditNames) == kEditCount && EachAtItsId(kEditNames));
static_assert(std::size(kLabelNames) == kLabelCount && EachAtItsId(kLabelNames));
static_assert(std::size(kSpeedButtonNames) == kSpeedButtonCount && EachAtItsId(kSpeedButtonNames));

// The control of each id, from the controls by name.
template <typename Widget, typename Id, std::size_t N>
void Collect(std::array<Widget*, N>& out, const IdName<Id> (&table)[N],
             const std::map<std::string, QWidget*>& by_name) {
  for (const IdName<Id>& entry : table) {
    out[static_cast<std::size_t>(entry.id)] = qobject_cast<Widget*>(by_name.at(entry.name));
    if (!out[static_cast<std::size_t>(entry.id)])
      throw std::logic_error(std::string("wrong kind of control ") + entry.name);
  }
}
constexpr int kSpeedButtonGroup = 1;

// The object handed to a handler as the sender of a control's event.
class ControlSender : public TObject {};

}  // namespace

Form1Window::Form1Window(platform::TApplication& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(platform::ToQString(kCaption));
  setWindowIcon(form1::ApplicationIcon());
  setFont(Arial(kWindowFontPixels));

  // The client area scrolls when the window is made smaller than its controls.
  auto* frame = new platform::ScrollFrame(this);
  client_ = frame->Client();
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setAutoFillBackground(true);
  client_->setBackgroundRole(QPalette::Window);
  {
    // The controls show the window's fonts only; the toolkit's default font is left
    // unloaded until something shows it.
    const platform::ScopedDefaultFont build_in(font());
    BuildControls();
  }
  const QRect used = client_->childrenRect();
  client_->setMinimumSize(used.right() + 1, used.bottom() + 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);

  resize(kOuterSize);
}

Form1Window::~Form1Window() = default;

void Form1Window::BuildControls() {
  std::map<std::string, QWidget*> by_name;
  for (const ControlDef& def : kControls) {
    QWidget* parent = def.parent ? by_name.at(def.parent) : client_;
    const QString text = platform::ToQString(def.text);
    QWidget* control = nullptr;
    switch (def.kind) {
      case Kind::GroupBox: {
        auto* box = new platform::GroupBox(parent);
        box->SetCaption(text);
        control = box;
        break;
      }
      case Kind::Button: {
        auto* button = new platform::PushButton(parent);
        button->setText(text);
        control = button;
        break;
      }
      case Kind::Label: {
        auto* label = new platform::Label(parent);
        control = label;
        break;
      }
      case Kind::Edit: {
        platform::Edit* edit = std::string_view(def.name) == kKeyPressControl
                                   ? new platform::KeyPressEdit(parent)
                                   : new platform::Edit(parent);
        edit->SetText(text);
        control = edit;
        break;
      }
      case Kind::SpeedButton: {
        auto* button = new platform::SpeedButton(parent);
        button->SetCaption(text);
        button->SetGroupIndex(kSpeedButtonGroup);
        control = button;
        break;
      }
    }
    control->setObjectName(QLatin1String(def.name));
    control->setGeometry(def.left, def.top, def.width, def.height);
    // A label sizes itself to its caption once it has its place.
    if (auto* label = qobject_cast<platform::Label*>(control)) label->SetCaption(text);
    by_name[def.name] = control;
  }

  Collect(edits_, kEditNames, by_name);
  Collect(labels_, kLabelNames, by_name);
  Collect(speed_buttons_, kSpeedButtonNames, by_name);

  // Controls with a font of their own.
  LabelOf(LabelId::Label3).setFont(Arial(19));
  EditOf(EditId::Edit1).setFont(Arial(15));
  platform::SpeedButton& user = SpeedButtonOf(SpeedButtonId::User);
  user.setFont(Arial(16, true));
  user.SetLayout(platform::SpeedButton::Layout::GlyphTop);

  platform::SpeedButton& comma = SpeedButtonOf(SpeedButtonId::comma);
  comma.SetGlyph(form1::CommaGlyph());
  comma.SetTransparent(false);
  SpeedButtonOf(SpeedButtonId::point).SetGlyph(form1::PointGlyph());
  SpeedButtonOf(form_fields::kDownButton).SetDown(true);

  for (const HintDef& hint : kHints) by_name.at(hint.control)->setToolTip(platform::ToQString(hint.hint));
  for (const AccessibleNameDef& def : kAccessibleNames)
    by_name.at(def.control)->setAccessibleName(platform::ToQString(def.name));

  QWidget* previous = nullptr;
  for (const char* name : kTabOrder) {
    QWidget* control = by_name.at(name);
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  first_focus_ = by_name.at(kTabOrder[0]);
}

TObject* Form1Window::SenderOf(QWidget* control) {
  auto& sender = senders_[control];
  if (!sender) sender = std::make_unique<ControlSender>();
  return sender.get();
}

void Form1Window::Bind(TForm1& form) {
  form_ = &form;
  for (const ClickBinding& binding : kClickTable) {
    QWidget* control = client_->findChild<QWidget*>(QLatin1String(binding.control));
    if (!control) throw std::logic_error(std::string("no control ") + binding.control);
    TObject* sender = SenderOf(control);
    const ClickHandler handler = binding.handler;
    const auto run = [this, &form, handler, sender] { app_.Guard([&] { (form.*handler)(sender); }); };
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      connect(button, &QAbstractButton::clicked, this, run);
    } else if (auto* speed = qobject_cast<platform::SpeedButton*>(control)) {
      connect(speed, &platform::SpeedButton::Clicked, this, run);
    } else {
      throw std::logic_error(std::string("no click event on ") + binding.control);
    }
  }

  auto* entry = client_->findChild<platform::KeyPressEdit*>(QLatin1String(kKeyPressControl));
  if (!entry) throw std::logic_error(std::string("no key-press box ") + kKeyPressControl);
  TObject* sender = SenderOf(entry);
  entry->SetKeyPressHandler([this, &form, sender](char& key) {
    // A handler that fails drops the key, as the failed message never reaches the box.
    bool completed = false;
    app_.Guard([&] {
      (form.*kEdit1KeyPress)(sender, key);
      completed = true;
    });
    if (!completed) key = '\0';
  });
}

void Form1Window::setVisible(bool visible) {
  if (visible) {
    placement_.BeforeShow(*this);
    platform::SetX11Class(*this, kWindowClass, kWindowClass);
    platform::SetX11DesktopEntry(*this);
    if (!app_.Title().empty()) platform::SetX11IconName(*this, app_.Title());
  }
  QWidget::setVisible(visible);
}

bool Form1Window::event(QEvent* event) {
  const bool result = QWidget::event(event);
  placement_.AfterEvent(*this, *event);
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    FirstActivation();
  }
  return result;
}

// The window's activation event is raised once: when the window first becomes the
// application's focused window. The message box and the help window are not the program's
// own windows, so coming back from them, from another application or from the minimised
// state raises nothing.
void Form1Window::FirstActivation() {
  if (!focusWidget()) first_focus_->setFocus(Qt::ActiveWindowFocusReason);
  // The handler is called through a copy of the pointer: GCC 12's sanitizer instrumentation
  // miscompiles a member-pointer call on a member reached through a lambda's `this`.
  if (TForm1* const form = form_) app_.Guard([form] { (form->*kFormActivate)(form); });
}

std::string Form1Window::Text(EditId box) const { return platform::FromQString(EditOf(box).text()); }

void Form1Window::SetText(EditId box, const std::string& text) {
  EditOf(box).SetText(platform::ToQString(text));
}

void Form1Window::SetCaption(LabelId label, const std::string& caption) {
  LabelOf(label).SetCaption(platform::ToQString(caption));
}

void Form1Window::SetDown(SpeedButtonId button) { SpeedButtonOf(button).SetDown(true); }

void Form1Window::Beep() { platform::Beep(); }

WindowHandle Form1Window::Handle() const { return static_cast<WindowHandle>(winId()); }

void Form1Window::Close() { close(); }

bool Form1Window::ShowHelpTopic(int context) { return app_.ShowHelpTopic(context); }
