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

#include "base/edit_limit.h"
#include "shell/application.h"
#include "text/qtext.h"
#include "widgets/beep.h"
#include "widgets/default_font.h"
#include "widgets/edit.h"
#include "widgets/group_box.h"
#include "widgets/label.h"
#include "widgets/push_button.h"
#include "widgets/scroll_frame.h"
#include "widgets/speed_button.h"
#include "widgets/x11_window.h"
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

// The id by which the window operations reach a control, within its kind; kNoId for a
// control that no operation reaches.
constexpr int kNoId = -1;
constexpr int Id(EditId id) { return static_cast<int>(id); }
constexpr int Id(LabelId id) { return static_cast<int>(id); }
constexpr int Id(SpeedButtonId id) { return static_cast<int>(id); }

// The window's controls, one row each, in the order in which the window creates them.
// Positions are relative to the parent: a group box, or (parent nullptr) the window's
// client area. The texts of the window fields (edit boxes, Label3, Label4) come from
// form_fields. Only a few controls have a tooltip (hint). A control has an accessible name
// where its caption does not tell it apart for a screen reader: the two picture buttons by
// their control names, the edit boxes by the caption that titles them (the label above
// Edit5, the group boxes of the others), the read-back pair by their place in the data
// line, the sum by what it holds; the others are named by their captions.
struct ControlDef {
  const char* name;
  Kind kind;
  const char* parent;
  int left, top, width, height;
  const char* text;
  const char* hint = nullptr;
  const char* accessible_name = nullptr;
  int id = kNoId;
};

constexpr ControlDef kControls[] = {
    {"GroupBox1", Kind::GroupBox, nullptr, 3, 8, 280, 65, " -1- Your Windows Setting "},
    {"Label1", Kind::Label, "GroupBox1", 71, 18, 148, 15, "The decimal Symbol is the ", nullptr, nullptr,
     Id(LabelId::Label1)},
    {"Label2", Kind::Label, "GroupBox1", 71, 38, 109, 15, "Your computer can  ", nullptr, nullptr,
     Id(LabelId::Label2)},
    {"Label3", Kind::Label, "GroupBox1", 219, 9, 25, 22, form_fields::kLabel3, nullptr, nullptr,
     Id(LabelId::Label3)},
    {"Label4", Kind::Label, "GroupBox1", 178, 38, 50, 15, form_fields::kLabel4, nullptr, nullptr,
     Id(LabelId::Label4)},
    {"ReadDecSymbol", Kind::Button, "GroupBox1", 8, 34, 55, 20, "Read"},
    {"CloseButton", Kind::Button, nullptr, 5, 351, 78, 25, "Exit"},
    {"GroupBox2", Kind::GroupBox, nullptr, 3, 73, 280, 64, "-2- Select your own setting "},
    {"comma", Kind::SpeedButton, "GroupBox2", 16, 21, 30, 30, "", nullptr, "comma", Id(SpeedButtonId::comma)},
    {"point", Kind::SpeedButton, "GroupBox2", 63, 21, 30, 30, "", nullptr, "point", Id(SpeedButtonId::point)},
    {"User", Kind::SpeedButton, "GroupBox2", 113, 21, 60, 30, "User", nullptr, nullptr,
     Id(SpeedButtonId::User)},
    {"Label5", Kind::Label, "GroupBox2", 189, 10, 61, 15, "User Value", nullptr, nullptr,
     Id(LabelId::Label5)},
    {"Edit5", Kind::Edit, "GroupBox2", 189, 26, 64, 23, form_fields::kEdit5, nullptr, "User Value",
     Id(EditId::Edit5)},
    {"GroupBox3", Kind::GroupBox, nullptr, 3, 138, 134, 49, "-3- Enter a Number "},
    {"Edit1", Kind::Edit, "GroupBox3", 8, 16, 108, 25, form_fields::kEdit1, nullptr, "Enter a Number",
     Id(EditId::Edit1)},
    {"Convert", Kind::Button, nullptr, 152, 153, 121, 25, "Convert to . String",
     "Convert to String with ONLY a Point"},
    {"GroupBox4", Kind::GroupBox, nullptr, 3, 187, 280, 48, " Save Data "},
    {"Button1", Kind::Button, "GroupBox4", 88, 16, 75, 25, "Save", "Save in a comma separated File"},
    {"Button2", Kind::Button, "GroupBox4", 196, 16, 75, 25, "Open File", "Open File with Notepad"},
    {"GroupBox5", Kind::GroupBox, nullptr, 3, 237, 280, 54, " Read Dat from File "},
    {"Button3", Kind::Button, "GroupBox5", 192, 21, 83, 25, "Read Back"},
    {"Edit2", Kind::Edit, "GroupBox5", 8, 20, 80, 23, form_fields::kEdit2, nullptr,
     "First number read from file", Id(EditId::Edit2)},
    {"Edit3", Kind::Edit, "GroupBox5", 102, 20, 80, 23, form_fields::kEdit3, nullptr,
     "Second number read from file", Id(EditId::Edit3)},
    {"GroupBox6", Kind::GroupBox, nullptr, 3, 296, 280, 49, " Use the Numbers "},
    {"Edit4", Kind::Edit, "GroupBox6", 144, 20, 101, 23, form_fields::kEdit4, nullptr, "Sum",
     Id(EditId::Edit4)},
    {"Button4", Kind::Button, "GroupBox6", 16, 21, 68, 22, "ADD", "Convert to numbers and add"},
    {"Button5", Kind::Button, nullptr, 203, 352, 78, 25, "Info"},
};

// The order in which Tab moves the focus; the first one has it when the window opens.
constexpr const char* kTabOrder[] = {"ReadDecSymbol", "CloseButton", "Edit5",   "Edit1", "Convert",
                                     "Button1",       "Button2",     "Button3", "Edit2", "Edit3",
                                     "Edit4",         "Button4",     "Button5"};

// Every id of a kind names exactly one control of that kind, and no control of another
// kind has one: an id missing, twice or on the wrong kind stops the build.
constexpr bool EachIdOnce(Kind kind, int count) {
  for (int id = 0; id < count; ++id) {
    int rows = 0;
    for (const ControlDef& def : kControls) rows += def.kind == kind && def.id == id ? 1 : 0;
    if (rows != 1) return false;
  }
  for (const ControlDef& def : kControls) {
    const bool typed = def.kind == Kind::Edit || def.kind == Kind::Label || def.kind == Kind::SpeedButton;
    if (def.id != kNoId && (!typed || def.id < 0)) return false;
  }
  return true;
}
static_assert(EachIdOnce(Kind::Edit, kEditCount) && EachIdOnce(Kind::Label, kLabelCount) &&
              EachIdOnce(Kind::SpeedButton, kSpeedButtonCount));

constexpr int kSpeedButtonGroup = 1;

// The object handed to a handler as the sender of a control's event.
class ControlSender : public TObject {};

}  // namespace

Form1Window::Form1Window(platform::TApplication& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app),
      ops_(*this, app) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(platform::QStringFromCp1252(kCaption));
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

  resize(kClientSize);
}

Form1Window::~Form1Window() = default;

void Form1Window::BuildControls() {
  std::map<std::string, QWidget*> by_name;
  for (const ControlDef& def : kControls) {
    QWidget* parent = def.parent ? by_name.at(def.parent) : client_;
    const QString text = platform::QStringFromCp1252(def.text);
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
        if (def.id != kNoId) ops_.controls().labels[static_cast<std::size_t>(def.id)] = label;
        control = label;
        break;
      }
      case Kind::Edit: {
        platform::Edit* edit = std::string_view(def.name) == kKeyPressControl
                                   ? new platform::KeyPressEdit(parent)
                                   : new platform::Edit(parent);
        edit->ReplaceText(text);
        if (def.id != kNoId) ops_.controls().edits[static_cast<std::size_t>(def.id)] = edit;
        control = edit;
        break;
      }
      case Kind::SpeedButton: {
        auto* button = new platform::SpeedButton(parent);
        button->SetCaption(text);
        button->SetGroupIndex(kSpeedButtonGroup);
        if (def.id != kNoId) ops_.controls().speed_buttons[static_cast<std::size_t>(def.id)] = button;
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

  // Controls with a font of their own.
  LabelOf(LabelId::Label3).setFont(Arial(19));
  EditOf(EditId::Edit1).setFont(Arial(15));
  // The entry leaves room for the blank that Save puts beside it in each field, so that
  // Read Back takes every saved entry whole.
  EditOf(EditId::Edit1).setMaxLength(static_cast<int>(platform::kEntryMaxLength));
  platform::SpeedButton& user = SpeedButtonOf(SpeedButtonId::User);
  user.setFont(Arial(16, true));
  user.SetLayout(platform::SpeedButton::Layout::GlyphTop);

  platform::SpeedButton& comma = SpeedButtonOf(SpeedButtonId::comma);
  comma.SetGlyph(form1::CommaGlyph(), form1::CommaInk());
  comma.SetTransparent(false);
  SpeedButtonOf(SpeedButtonId::point).SetGlyph(form1::PointGlyph(), form1::PointInk());
  SpeedButtonOf(form_fields::kDownButton).SetDown(true);

  for (const ControlDef& def : kControls) {
    if (def.hint) by_name.at(def.name)->setToolTip(platform::QStringFromCp1252(def.hint));
    if (def.accessible_name)
      by_name.at(def.name)->setAccessibleName(platform::QStringFromCp1252(def.accessible_name));
  }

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
      connect(speed, &platform::SpeedButton::UserClicked, this, run);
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
  entry->SetInsertionHandler([this, &form](const std::string& head, const std::string& replaced,
                                           const std::string& tail, const std::string& inserted) {
    bool admitted = false;
    app_.Guard([&] { admitted = form.Edit1Admits(head, replaced, tail, inserted); });
    return admitted;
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
