// SPDX-License-Identifier: MIT
// Edit boxes as the class library has them: one line of plain text, and, for a box with an
// OnKeyPress handler, every typed character handed to that handler before the box sees it.
//
// Like a single-line box of the original platform, a box never holds a line break or a
// 0x00 byte: text that arrives by paste, drag and drop, middle click or a screen reader is
// cut at its first CR or LF, and any text at its first 0x00. A box holds at most
// base::kEditMaxLength characters (base/edit_limit.h); longer texts are cut there,
// whichever way they come.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QKeyEvent;

namespace widgets {

class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent = nullptr);

  // Replaces the text. Writing the text the box already holds changes nothing: caret,
  // selection and undo history stay as they are.
  void ReplaceText(const QString& text);

  // The box's text as its key-press handler sees it: what the box holds, or, while an
  // inserted text is weighed character by character, what it would hold just before the
  // character in question.
  QString Contents() const { return staged_ ? *staged_ : text(); }

  // Puts `text` in place of the characters from `start` to `end` (UTF-16 offsets; equal
  // offsets insert) as a paste at that place does: the text is cut at its first line break
  // and where the box is full, and the box's other characters stay. A box with rules of
  // its own may refuse the whole text, and then nothing changes. True when the text went in.
  bool PasteAt(int start, int end, const QString& text);

  // Where the character at `offset` is drawn, in the box's coordinates; empty past the end.
  QRect CharacterRect(int offset) const;

 protected:
  // Every road that pastes (the paste keys, the context menu's Paste, the middle button)
  // asks for the clipboard's text without waiting for it (clipboard_read.h) and pastes it
  // through PasteAt when it comes, where the selection or caret then stands. A paste whose
  // owner has not answered in time, or that comes while another window is modal, is
  // dropped with one beep.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void RequestPaste(QClipboard::Mode mode);

  // A drop from another program is read once, within about a second and without stopping
  // the window (clipboard_read.h); one whose drag source has not answered by then is refused
  // with one beep, and the source is told that the drop failed (on X11; natively on Wayland
  // Qt ends every drop as done). The text then goes in where it falls, if the box admits it.
  void dropEvent(QDropEvent* event) override;
  // Drops `text`, already read, through Qt's own drop: the caret where it falls, the
  // insertion as one step of the undo history, a move within the box (`own_move`).
  void DropText(QDropEvent* event, const QString& text, bool own_move);

  // What of `text` would go in between `start` and `end`: cut at its first line break and
  // to the room left once those characters are gone.
  QString Insertable(int start, int end, const QString& text) const;

  // Whether the (already cut) text may go in between `start` and `end`. Every text may,
  // unless a box has rules of its own.
  virtual bool Admits(int start, int end, const QString& text);

  // Set while an insertion is weighed; see Contents().
  std::optional<QString> staged_;
};

// The character that a key event types, as the Windows-1252 character that Windows would
// deliver for it: printable keys their character ("?" when Windows-1252 lacks it),
// Backspace 8, Enter (both keys) 13, Escape 27, Ctrl with a letter the control code 1 to 26
// whether the event carries the control code or the letter, and the other control codes
// that Ctrl types: Ctrl+Backspace 127, Ctrl+Enter 10, Ctrl+[ and its kin what the event
// carries. Nothing for keys that type no
// character: Tab, arrows, Home, End, Delete, function keys, a modifier alone, and Ctrl
// with anything but a letter.
std::optional<char> TypedCharacter(const QKeyEvent& event);

// An edit box whose typed characters pass an OnKeyPress handler first. The handler gets the
// character by reference: left alone, the box receives the key as it came (Backspace
// deletes, Ctrl+V pastes); set to 0, the key does nothing at all. Keys that type no
// character reach the box without the handler. The box takes no input-method text, which
// would bypass the handler.
//
// Text that arrives any other way (the paste key, the context menu, middle click, a drop, a
// screen reader's write) obeys the same handler: once cut as in every box, each of its
// characters in turn is offered to the handler as if typed at that place, with the box's
// text staged as it would stand at that moment (see Contents()). If the handler refuses
// one, the whole text is refused: the box stays as it was and the beep sounds once (the
// handler's own). A backspace in such a text is refused too, since typed it would delete.
// Moving a selection by dragging it within the box brings nothing new and is not asked.
//
// Offering a long text key by key costs the square of its length, since the handler may
// look at the whole staged text each time. An insertion handler, where set, weighs such a
// text in one call instead, and must give the verdict (and the one beep) that the key-press
// handler would.
class KeyPressEdit : public Edit {
  Q_OBJECT

 public:
  using KeyPressHandler = std::function<void(char& key)>;
  // The box's text split around the characters to be replaced, and the text that is to
  // take their place, all in Windows-1252. True: it goes in.
  using InsertionHandler = std::function<bool(const std::string& head, const std::string& replaced,
                                              const std::string& tail, const std::string& inserted)>;

  explicit KeyPressEdit(QWidget* parent = nullptr);

  void SetKeyPressHandler(KeyPressHandler handler) { on_key_press_ = std::move(handler); }
  void SetInsertionHandler(InsertionHandler handler) { on_insertion_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool Admits(int start, int end, const QString& text) override;

 private:
  KeyPressHandler on_key_press_;
  InsertionHandler on_insertion_;
};

}  // namespace widgets
