// SPDX-License-Identifier: MIT
// The clipboard and the primary selection natively on Wayland, asked of the compositor on
// Qt's connection but on an event queue of the program's own (libwayland-client): which
// offer the program is given now, and its text written by the offering program into a
// pipe of the program's own, which the caller reads as far and as long as it wants. Qt's
// own clipboard reads an offer whole, on the window's thread.
#pragma once

#include <string>

struct wl_display;

namespace widgets {

// What the compositor answers for a selection.
struct WaylandSelectionText {
  enum class State {
    kUnknown,  // no Wayland connection, the protocol missing, or no answer
    kNoText,   // the selection is empty, or offers no text
    kPipe,     // its owner has been asked to write its text to `fd`
  };
  State state = State::kUnknown;
  int fd = -1;       // the pipe's read end, the caller's to close
  bool utf8 = true;  // the form asked for is UTF-8, else Latin-1
  std::string type;  // the form asked for
};

// Asks the compositor for the clipboard's offer (or, where `primary`, the primary
// selection's) and has its owner start writing the text: one roundtrip to the compositor,
// none to the owner. The question goes to a data device made for it and given back after
// it, which leaves drags to Qt's own device; a compositor that tells such a device nothing
// (mutter, KWin) leaves the answer unknown. A device that lived with the program would
// hear the selection there too, but would take drags from Qt's device where the
// compositor gives a drag to one device of a program only.
WaylandSelectionText ReceiveWaylandSelection(wl_display* display, bool primary);

}  // namespace widgets
