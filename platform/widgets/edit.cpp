#include "platform/widgets/edit.h"

#include <QKeyEvent>
#include <limits>

#include "platform/codepage.h"

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  // QLineEdit cuts its text at 32767 characters by default.
  setMaxLength(std::numeric_limits<int>::max());
}

void Edit::SetText(const QString& text) {
  if (text != this->text()) setText(text);
}

std::optional<char> TypedCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return '\x1b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return std::nullopt;
    default: break;
  }

  const QList<uint> text = event.text().toUcs4();
  const char32_t first = text.isEmpty() ? 0 : static_cast<char32_t>(text.front());
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  // Ctrl with a letter: a real X server puts the control code into the text, synthesized
  // events the letter; the key code says which letter either way. Ctrl+Alt is AltGr on
  // many layouts and types what the text says.
  if (ctrl && !alt) {
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
      return static_cast<char>(event.key() - Qt::Key_A + 1);
    if (first >= 0x01 && first <= 0x1F) return static_cast<char>(first);  // Ctrl+[ and such
    return std::nullopt;
  }
  if (first == 0 || first == 0x7F) return std::nullopt;
  if (first < 0x20) return static_cast<char>(first);
  const auto byte = UnicodeToCp1252(first);
  return byte ? static_cast<char>(*byte) : '?';
}

KeyPressEdit::KeyPressEdit(QWidget* parent) : Edit(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void KeyPressEdit::keyPressEvent(QKeyEvent* event) {
  const QList<uint> text = event->text().toUcs4();
  if (on_key_press_ && text.size() > 1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
    // A key that types several characters at once (a compose sequence, say): each passes
    // the handler on its own and goes in on its own, so that the handler sees the ones
    // before it in the box.
    for (const uint ch : text) {
      const auto byte = UnicodeToCp1252(static_cast<char32_t>(ch));
      char key = byte ? static_cast<char>(*byte) : '?';
      on_key_press_(key);
      if (key != '\0') insert(QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1));
    }
    event->accept();
    return;
  }
  if (on_key_press_) {
    if (const auto typed = TypedCharacter(*event)) {
      char key = *typed;
      on_key_press_(key);
      if (key == '\0') {
        event->accept();
        return;
      }
    }
  }
  Edit::keyPressEvent(event);
}

}  // namespace platform
