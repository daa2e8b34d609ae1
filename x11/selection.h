// SPDX-License-Identifier: MIT
// X11 selections as the program reads them: the text of a selection (the clipboard, the
// primary selection, a drop's XdndSelection) asked of its owner on an xcb connection of the
// program's own, which every such request shares, and awaited from Qt's event loop, so that
// an owner that does not answer never holds the window, and many requests waiting at once
// take one of the X server's client slots; whether a selection has an owner; and the time
// of the last drop, which a request for a drop's text carries.
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

namespace x11 {

// A form of text that a selection's owner may convert to, with whether it is UTF-8 (else
// Latin-1).
struct SelectionTarget {
  const char* name;
  bool utf8;
};

// What a selection request brings: false where the owner did not answer in time, or
// answered with something that is no text (a list of atoms, say); the text, empty where
// the selection holds none.
using SelectionTextDone = std::function<void(bool answered, const QString& text)>;

// A request for the text of `selection` ("CLIPBOARD", "PRIMARY", "XdndSelection") in the
// first of `targets` that its owner converts to, at `time` (the time of the user's action,
// or 0 for the current time). At most `enough_bytes` of it are taken: a text that comes in
// pieces (INCR) is asked no further.
struct SelectionQuery {
  const char* selection;
  std::vector<SelectionTarget> targets;
  std::uint32_t time = 0;
  std::size_t enough_bytes = 0;
  std::chrono::milliseconds timeout{};
};

// Sends the request on the shared connection and returns at once. `done` is called once,
// from the event loop (or at once where there is no X server to ask), unless `context` is
// gone by then; an owner that has not answered within `timeout` counts as no answer. The
// text counts only in a form of text (UTF8_STRING, STRING, TEXT, C_STRING, text/plain, or
// the form asked for) of 8-bit units.
void ReadSelectionText(const SelectionQuery& query, QObject* context, SelectionTextDone done);

// Whether `selection` has an owner, asked of the X server on Qt's connection, never of the
// owner; true where there is no connection to ask.
bool SelectionHasOwner(const char* selection);

// Starts noting the time of each drop (XdndDrop) that the X server delivers to Qt's
// connection; once is enough, and nothing happens off X11.
void WatchDropTimes();
// The time of the last drop noted; 0 (the current time) before the first.
std::uint32_t LastDropTime();

}  // namespace x11
