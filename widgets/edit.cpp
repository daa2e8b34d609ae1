#include "widgets/edit.h"

#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

#include "base/edit_limit.h"
#include "text/codepage.h"

namespace platform {
namespace {

// Keeps a box to one line. The line control asks a validator after every change of the
// text, whatever made it: typing, paste through any road, a drop, the program's own
// writes. Since the box held no line break or 0x00 before the change, the first one now in
// it came with the inserted text, which ends at the caret: removing what lies from it up to
// the caret cuts the inserted text at that character and keeps the rest of the box.
class SingleLineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override {
    const auto is_break = [](QChar c) {
      return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0);
    };
    auto first = std::find_if(input.cbegin(), input.cend(), is_break);
    if (first == input.cend()) return Acceptable;
    const auto cut = static_cast<int>(first - input.cbegin());
    if (pos > cut) {
      input.remove(cut, pos - cut);
      pos = cut;
    }
    // Whatever still follows a break could not have come with one insertion: drop it too.
    first = std::find_if(input.cbegin(), input.cend(), is_break);
    if (first != input.cend()) input.truncate(static_cast<int>(first - input.cbegin()));
    if (pos > input.size()) pos = static_cast<int>(input.size());
    return Acceptable;
  }
};

}  // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(static_cast<int>(kEditMaxLength));
  setValidator(new SingleLineValidator(this));
}

void Edit::SetText(const QString& text) {
  if (text != this->text()) setText(text);
}

std::optional<char> TypedCharacter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  const bool ctrl_only = ctrl && !alt;
  switch (event.key()) {
    // With Ctrl these type other control codes: 127 (DEL) and 10 (LF).
    case Qt::Key_Backspace:
      return ctrl_only ? '\x7f' : '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ctrl_only ? '\n' : '\r';
    case Qt::Key_Escape:
      return '\x1b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return std::nullopt;
    default:
      break;
  }

  const QList<uint> text = event.text().toUcs4();
  const char32_t first = text.isEmpty() ? 0 : static_cast<char32_t>(text.front());
  // Ctrl with a letter: a real X server puts the control code into the text, synthesized
  // events the letter; the key code says which letter either way. Ctrl+Alt is AltGr on
  // many layouts and types what the text says.
  if (ctrl_only) {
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

KeyPressEdit::KeyPressEdit(QWidget* parent) : Edit(parent) { setAttribute(Qt::WA_InputMethodEnabled, false); }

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
