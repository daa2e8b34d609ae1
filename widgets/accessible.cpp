// SPDX-License-Identifier: MIT
#include "widgets/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include "widgets/edit.h"
#include "widgets/group_box.h"
#include "widgets/label.h"
#include "widgets/push_button.h"
#include "widgets/speed_button.h"

namespace widgets {

namespace {

// Whether the mouse could click the widget now: it is enabled and no other window is modal.
bool Clickable(const QWidget* widget) {
  if (!widget->isEnabled()) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == widget->window();
}

// A widget of ours with a caption: named by its accessible name where one is set (a button
// that shows only a picture), else by its caption as drawn.
template <typename Widget>
class CaptionedAccessible : public QAccessibleWidget {
 public:
  CaptionedAccessible(Widget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? text::DrawnCaption(Captioned()->Caption()) : name;
  }

 protected:
  Widget* Captioned() const { return static_cast<Widget*>(widget()); }
};

class SpeedButtonAccessible : public CaptionedAccessible<SpeedButton> {
 public:
  explicit SpeedButtonAccessible(SpeedButton* button) : CaptionedAccessible(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Captioned()->Down();
    state.pressed = Captioned()->Down();
    return state;
  }

  QStringList actionNames() const override { return {pressAction()}; }

  // The button's key, written as Qt writes its own buttons' keys ("Alt+U").
  QStringList keyBindingsForAction(const QString& action) const override {
    const QKeySequence key = Captioned()->Shortcut();
    if (action != pressAction() || key.isEmpty()) return {};
    return {key.toString(QKeySequence::PortableText)};
  }

  // The press action is a click: it does nothing where the mouse could not click either,
  // on a disabled button or while another window is modal.
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    SpeedButton* button = Captioned();
    if (Clickable(button)) button->Click();
  }
};

// A push button: named by its caption as drawn, pressed while held down. Its press action
// is a click, and like a click it does nothing on a disabled button or while another
// window is modal. The click comes from the event loop just after the request, so that a
// screen reader's call returns at once even when the handler opens a box; it is checked
// again then, since a box may have opened in between.
class PushButtonAccessible : public CaptionedAccessible<PushButton> {
 public:
  explicit PushButtonAccessible(PushButton* button) : CaptionedAccessible(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Captioned()->isDown();
    state.checkable = Captioned()->isCheckable();
    state.checked = Captioned()->isChecked();
    return state;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  void doAction(const QString& action) override {
    if (!Clickable(Captioned())) return;
    if (action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    QTimer::singleShot(0, Captioned(), [button = QPointer<PushButton>(Captioned())] {
      if (button && Clickable(button)) button->click();
    });
  }
};

// An edit box's text for screen readers, and its writes. A write behaves as a paste of the
// same text at the same place (Edit::PasteAt): cut at its first line break and at the
// box's bound, obeying a key filter, and leaving the box's other characters alone. Like a
// paste, it changes nothing (text, caret or selection) while the box could not take the
// keyboard: disabled, or another window modal, such as the error box.
class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit EditAccessible(Edit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value && !Box()->text().isEmpty()) return Box()->text();
    return QAccessibleWidget::text(t);
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    if (Writable()) Box()->PasteAt(0, static_cast<int>(Box()->text().size()), text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Box()->isReadOnly()) {
      state.readOnly = true;
    } else {
      state.editable = true;
    }
    state.selectableText = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Box()->hasSelectedText()) return;
    *start = Box()->selectionStart();
    *end = Box()->selectionEnd();
  }
  int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0 && Writable()) Box()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0 && Writable()) Box()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Box()->cursorPosition(); }
  void setCursorPosition(int position) override {
    if (Writable()) Box()->setCursorPosition(position);
  }
  QString text(int start, int end) const override {
    if (start > end) return {};
    return Box()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Box()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect r = Box()->CharacterRect(offset);
    return r.isValid() ? QRect(Box()->mapToGlobal(r.topLeft()), r.size()) : QRect();
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    Box()->setCursorPosition(end);
    Box()->setCursorPosition(start);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    return QAccessibleTextInterface::textBeforeOffset(AtCaret(offset), boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    return QAccessibleTextInterface::textAfterOffset(AtCaret(offset), boundary, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    return QAccessibleTextInterface::textAtOffset(AtCaret(offset), boundary, start, end);
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override {
    if (Writable()) Box()->PasteAt(start, end, QString());
  }
  void insertText(int offset, const QString& text) override {
    if (Writable()) Box()->PasteAt(offset, offset, text);
  }
  void replaceText(int start, int end, const QString& text) override {
    if (Writable()) Box()->PasteAt(start, end, text);
  }

 private:
  Edit* Box() const { return static_cast<Edit*>(widget()); }
  // Whether the user could change the box now by typing or pasting.
  bool Writable() const { return Clickable(Box()); }
  // -2 stands for the caret.
  int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// Qt asks with each class name of the object's class chain, most derived first: a subclass
// of one of ours gets our interface.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (class_name == QLatin1String(SpeedButton::staticMetaObject.className()))
    return new SpeedButtonAccessible(static_cast<SpeedButton*>(object));
  if (class_name == QLatin1String(Label::staticMetaObject.className()))
    return new CaptionedAccessible<Label>(static_cast<Label*>(object), QAccessible::StaticText);
  if (class_name == QLatin1String(GroupBox::staticMetaObject.className()))
    return new CaptionedAccessible<GroupBox>(static_cast<GroupBox*>(object), QAccessible::Grouping);
  if (class_name == QLatin1String(PushButton::staticMetaObject.className()))
    return new PushButtonAccessible(static_cast<PushButton*>(object));
  if (class_name == QLatin1String(Edit::staticMetaObject.className()))
    return new EditAccessible(static_cast<Edit*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace widgets
