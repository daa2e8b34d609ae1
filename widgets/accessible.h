// SPDX-License-Identifier: MIT
// What the widgets of this layer tell screen readers. Qt's accessibility bridge (AT-SPI on
// Linux) knows Qt's own widgets only; for ours it asks the factory installed here:
//
// - a speed button is a checkable button, checked and pressed while it is the pressed
//   button of its group; its name is its accessible name where one is set (a button that
//   shows only a picture), else its caption as drawn; its one action, press, clicks it as
//   the mouse does, and has the button's key as its key binding;
// - a label is static text named by its caption as drawn;
// - a group box is a grouping named by its caption as drawn;
// - a push button is a button named by its caption as drawn; its press action clicks it as
//   the mouse does, so nothing happens while another window is modal;
// - an edit box is editable text whose writes (insert, delete, replace, set the contents)
//   go in as a paste of that text at that place would, key filter included.
//
// The widgets raise the events themselves (accessible_events.h): a name change when a
// caption changes, a state change for every speed button whose pressed state changes.
// Nothing of this changes what is drawn or which widget takes the focus.
#pragma once

namespace widgets {

// Puts the factory in force, once for the process. SetUpWidgets (widgets.h) calls it as the
// application starts, before any widget is built.
void InstallAccessibleFactory();

}  // namespace widgets
