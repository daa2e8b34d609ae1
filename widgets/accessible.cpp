#include "widgets/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

#include "widgets/group_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace platform {

namespace {

// A widget of ours with a caption: named by its accessible name where one is set (a button
// that shows only a picture), else by its caption as drawn.
template <typename Widget>
class CaptionedAccessible : public QAccessibleWidget {
 public:
  CaptionedAccessible(Widget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? DrawnCaption(Captioned()->Caption()) : name;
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

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The press action is a click: it does nothing where the mouse could not click either,
  // on a disabled button or while another window is modal.
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    SpeedButton* button = Captioned();
    if (!button->isEnabled()) return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != button->window()) return;
    button->Click();
  }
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

}  // namespace platform
