// SPDX-License-Identifier: MIT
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
#include "widgets/window_names.h"
#include "window/form1_layout.h"
#include "window/form_fields.h"
#include "window/qt/form1_glyphs.h"

namespace {

using form1::ControlDef;
using form1::kControls;
using form1::Kind;
using form1::kNoId;
using form1::kTabOrder;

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

constexpr int kSpeedButtonGroup = 1;

// The keys of the speed buttons, which never take the focus: Alt with the symbol itself
// for the comma and the point, Alt+U for User. No caption of the window marks a key of its
// own, and the desktops' default bindings (GNOME, KDE Plasma, Xfce, MATE, Cinnamon, LXQt)
// take none of these.
struct SpeedButtonKey {
  SpeedButtonId button;
  QKeyCombination key;
};
constexpr SpeedButtonKey kSpeedButtonKeys[] = {
    {SpeedButtonId::comma, Qt::ALT | Qt::Key_Comma},
    {SpeedButtonId::point, Qt::ALT | Qt::Key_Period},
    {SpeedButtonId::User, Qt::ALT | Qt::Key_U},
};

// The object handed to a handler as the sender of a control's event.
class ControlSender : public TObject {};

}  // namespace

Form1Window::Form1Window(shell::TApplication& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app),
      ops_(*this, app) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(text::QStringFromCp1252(kCaption));
  setWindowIcon(form1::ApplicationIcon());
  setFont(Arial(kWindowFontPixels));
  // The window manager is asked for its frame now, and answers while the controls are built
  // and the rest of the start-up runs: by the first showing the window can be centred for it.
  placement_.Ask(*this);

  // The client area scrolls when the window is made smaller than its controls.
  auto* frame = new widgets::ScrollFrame(this);
  client_ = frame->Client();
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setAutoFillBackground(true);
  client_->setBackgroundRole(QPalette::Window);
  {
    // The controls show the window's fonts only; Qt's default font is left unloaded until
    // something shows it.
    const widgets::ScopedDefaultFont build_in(font());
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
  Form1Ops::Controls& controls = ops_.controls();
  std::map<std::string, QWidget*> by_name;
  for (const ControlDef& def : kControls) {
    QWidget* parent = def.parent ? by_name.at(def.parent) : client_;
    const QString text = text::QStringFromCp1252(def.text);
    QWidget* control = nullptr;
    switch (def.kind) {
      case Kind::GroupBox: {
        auto* box = new widgets::GroupBox(parent);
        box->SetCaption(text);
        control = box;
        break;
      }
      case Kind::Button: {
        auto* button = new widgets::PushButton(parent);
        button->setText(text);
        control = button;
        break;
      }
      case Kind::Label: {
        auto* label = new widgets::Label(parent);
        if (def.id != kNoId) controls.Put(static_cast<LabelId>(def.id), *label);
        control = label;
        break;
      }
      case Kind::Edit: {
        widgets::Edit* edit = std::string_view(def.name) == kKeyPressControl
                                  ? new widgets::KeyPressEdit(parent)
                                  : new widgets::Edit(parent);
        edit->ReplaceText(text);
        if (def.id != kNoId) controls.Put(static_cast<EditId>(def.id), *edit);
        control = edit;
        break;
      }
      case Kind::SpeedButton: {
        auto* button = new widgets::SpeedButton(parent);
        button->SetCaption(text);
        button->SetGroupIndex(kSpeedButtonGroup);
        if (def.id != kNoId) controls.Put(static_cast<SpeedButtonId>(def.id), *button);
        control = button;
        break;
      }
    }
    control->setObjectName(QLatin1String(def.name));
    control->setGeometry(def.left, def.top, def.width, def.height);
    // A label sizes itself to its caption once it has its place.
    if (auto* label = qobject_cast<widgets::Label*>(control)) label->SetCaption(text);
    by_name[def.name] = control;
  }

  // Controls with a font of their own.
  controls.LabelOf(LabelId::Label3).setFont(Arial(19));
  controls.EditOf(EditId::Edit1).setFont(Arial(15));
  // The entry leaves room for the blank that Save puts beside it in each field, so that
  // Read Back takes every saved entry whole.
  controls.EditOf(EditId::Edit1).setMaxLength(static_cast<int>(base::kEntryMaxLength));
  widgets::SpeedButton& user = controls.SpeedButtonOf(SpeedButtonId::User);
  user.setFont(Arial(16, true));
  user.SetLayout(widgets::SpeedButton::Layout::GlyphTop);

  widgets::SpeedButton& comma = controls.SpeedButtonOf(SpeedButtonId::comma);
  comma.SetGlyph(form1::CommaGlyph(), form1::CommaInk());
  comma.SetTransparent(false);
  controls.SpeedButtonOf(SpeedButtonId::point).SetGlyph(form1::PointGlyph(), form1::PointInk());
  controls.SpeedButtonOf(form_fields::kDownButton).SetDown(true);
  for (const SpeedButtonKey& key : kSpeedButtonKeys) controls.SpeedButtonOf(key.button).SetShortcut(key.key);

  for (const ControlDef& def : kControls) {
    if (def.hint) by_name.at(def.name)->setToolTip(text::QStringFromCp1252(def.hint));
    if (def.accessible_name)
      by_name.at(def.name)->setAccessibleName(text::QStringFromCp1252(def.accessible_name));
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
    } else if (auto* speed = qobject_cast<widgets::SpeedButton*>(control)) {
      connect(speed, &widgets::SpeedButton::UserClicked, this, run);
    } else {
      throw std::logic_error(std::string("no click event on ") + binding.control);
    }
  }

  auto* entry = client_->findChild<widgets::KeyPressEdit*>(QLatin1String(kKeyPressControl));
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
    widgets::SetX11Class(*this, kWindowClass, kWindowClass);
    widgets::SetX11DesktopEntry(*this);
    if (!app_.Title().empty()) widgets::SetX11IconName(*this, app_.Title());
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
