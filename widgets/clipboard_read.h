// SPDX-License-Identifier: MIT
// Reading the clipboard's text without letting its owner hold the window, and no more of
// it than a box can take. The text comes from the program that owns the clipboard (or the
// primary selection). On X11 Qt waits for it with the whole window stopped, 5 s a request
// and longer after one that timed out; here the request goes out on an xcb connection of
// the program's own, shared by every paste (x11/selection.h), and its answer is awaited
// from the event loop. Natively on Wayland Qt reads the whole text through a pipe on the
// window's thread; here the compositor is asked for the offer on Qt's connection and the
// text read through a pipe of the program's own, on a thread of its own, up to the first
// line break or a box's worth (clipboard_wayland.h). Either way an owner that has not
// answered within about a second has its paste dropped.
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
// time, or answered with something that is no text; the text, empty where the clipboard
// holds none.
using ClipboardTextDone = std::function<void(bool answered, const QString& text)>;

// Asks for the text of the clipboard or the primary selection and hands it to `done`, on
// the user-interface thread, from the event loop or (where it is at hand: the program's
// own clipboard, a clipboard that offers no text, a platform other than X11 and Wayland)
// before returning. `done` is not called once `context` is gone. Where Qt gives no Wayland
// connection (Qt 6.4 built without its private headers), or the compositor tells a new data
// device nothing (mutter and KWin tell the selection only to the devices a program had
// when it got the focus), Qt reads the text itself, on the window's thread, for a second
// at most, and an offer of text that brings nothing counts as an owner that did not answer.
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
