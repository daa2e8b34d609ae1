// Edit boxes as the class library has them: one line of plain text, and, for a box with an
// OnKeyPress handler, every typed character handed to that handler before the box sees it.
//
// Like a single-line box of the original platform, a box never holds a line break or a
// 0x00 byte: text that arrives by paste, drag and drop or middle click is cut at its first
// CR or LF, and any text at its first 0x00. A box holds at most platform::kEditMaxLength
// characters (base/edit_limit.h); longer texts are cut there, whichever way they come.
#pragma once

#include <QLineEdit>
#include <functional>
#include <optional>

class QKeyEvent;

namespace platform {

class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent = nullptr);

  // Replaces the text. Writing the text the box already holds changes nothing: caret,
  // selection and undo history stay as they are.
  void SetText(const QString& text);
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
// would bypass the handler; text that arrives by the context menu, middle-click paste or
// drag and drop is not filtered (but cut as in every box).
class KeyPressEdit : public Edit {
  Q_OBJECT

 public:
  using KeyPressHandler = std::function<void(char& key)>;

  explicit KeyPressEdit(QWidget* parent = nullptr);

  void SetKeyPressHandler(KeyPressHandler handler) { on_key_press_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KeyPressHandler on_key_press_;
};

}  // namespace platform
