// SPDX-License-Identifier: MIT
// Reading the clipboard's text without letting its owner hold the window. On X11 the text
// comes from the program that owns the clipboard (or the primary selection), and Qt waits
// for it with the whole window stopped, 5 s a request and longer after one that timed out.
// Here the request goes out on an xcb connection of its own (x11/selection.h) and its
// answer is awaited from the event loop; an owner that has not answered within about a
// second has its paste dropped.
#pragma once

#include <QClipboard>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QMimeData;
class QObject;

namespace widgets {

// How long a paste waits for the clipboard's owner.
inline constexpr std::chrono::milliseconds kClipboardTimeout{1000};

// What a request for the clipboard's text brings: false where its owner did not answer in
// time; the text, empty where the clipboard holds none.
using ClipboardTextDone = std::function<void(bool answered, const QString& text)>;

// Asks for the text of the clipboard or the primary selection and hands it to `done`, on
// the user-interface thread, from the event loop or (where it is at hand: the program's
// own clipboard, a platform other than X11) before returning. `done` is not called once
// `context` is gone. Natively on Wayland Qt reads the text itself, on the window's
// thread, for a second at most; an offer of text that brings nothing counts as an owner
// that did not answer.
void ReadClipboardText(QClipboard::Mode mode, QObject* context, ClipboardTextDone done,
                       std::chrono::milliseconds timeout = kClipboardTimeout);

// Whether the clipboard has an owner at all, asked of the display server, never of the
// owner: for a Paste command that is offered only where there may be something to paste.
bool ClipboardHasOwner(QClipboard::Mode mode);

// The text dropped from another program, read once. On X11 it is asked for on a
// connection of the program's own while the event loop goes on (windows repaint and answer
// the window manager; keys and clicks wait until it is settled), for `timeout` at most.
// Natively on Wayland Qt reads it on the window's thread, for a second at most,
// and an offer of text that brings nothing counts as a source that did not answer. Nothing
// where the drag source did not answer in time; an empty text where it offers none.
std::optional<QString> WaitForDropText(const QMimeData& data,
                                       std::chrono::milliseconds timeout = kClipboardTimeout);

}  // namespace widgets
