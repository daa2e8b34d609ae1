// What the widgets of this layer tell screen readers. Qt's accessibility bridge (AT-SPI on
// Linux) knows Qt's own widgets only; for ours it asks the factory installed here:
//
// - a speed button is a checkable button, checked and pressed while it is the pressed
//   button of its group; its name is its accessible name where one is set (a button that
//   shows only a picture), else its caption as drawn; its one action, press, clicks it as
//   the mouse does;
// - a label is static text named by its caption as drawn;
// - a group box is a grouping named by its caption as drawn;
// - a push button is a button named by its caption as drawn; its press action clicks it as
//   the mouse does, so nothing happens while another window is modal;
// - an edit box is editable text whose writes (insert, delete, replace, set the contents)
//   go in as a paste of that text at that place would, key filter included.
//
// The widgets raise the events themselves: a name change when a caption changes, a state
// change for every speed button whose pressed state changes. Nothing of this changes what
// is drawn or which widget takes the focus.
#pragma once

class QWidget;

namespace platform {

// Puts the factory in force, once for the process. Every widget of this layer calls it on
// construction, so that whoever builds the widgets gets their interfaces.
void InstallAccessibleFactory();

// Tells an active screen reader that the widget's name changed.
void NotifyAccessibleNameChanged(QWidget* widget);

// Tells an active screen reader that the widget's checked and pressed states changed.
void NotifyAccessibleCheckedChanged(QWidget* widget);

}  // namespace platform
