// SPDX-License-Identifier: MIT
#include "widgets/edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyleHints>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "base/edit_limit.h"
#include "text/codepage.h"
#include "text/qtext.h"
#include "widgets/beep.h"
#include "widgets/clipboard_read.h"
#include "x11/selection.h"

namespace widgets {
namespace {

bool IsBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0); }

// The Windows-1252 character that typing this one would deliver ("?" where it has none).
char TypedByte(char32_t ch) {
  const auto byte = text::UnicodeToCp1252(ch);
  return byte ? static_cast<char>(*byte) : '?';
}

// Keeps a box to one line. The line control asks a validator after every change of the
// text, whatever made it: typing, paste through any road, a drop, the program's own
// writes. Since the box held no line break or 0x00 before the change, the first one now in
// it came with the inserted text, which ends at the caret: removing what lies from it up to
// the caret cuts the inserted text at that character and keeps the rest of the box.
class SingleLineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override {
    auto first = std::find_if(input.cbegin(), input.cend(), IsBreak);
    if (first == input.cend()) return Acceptable;
    const auto cut = static_cast<int>(first - input.cbegin());
    if (pos > cut) {
      input.remove(cut, pos - cut);
      pos = cut;
    }
    // Whatever still follows a break could not have come with one insertion: drop it too.
    first = std::find_if(input.cbegin(), input.cend(), IsBreak);
    if (first != input.cend()) input.truncate(static_cast<int>(first - input.cbegin()));
    if (pos > input.size()) pos = static_cast<int>(input.size());
    return Acceptable;
  }
};

}  // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(static_cast<int>(base::kEditMaxLength));
  setValidator(new SingleLineValidator(this));
  // The time of a drop, which the request for its text carries (X11).
  x11::WatchDropTimes();
}

void Edit::ReplaceText(const QString& text) {
  if (text != this->text()) setText(text);
}

QString Edit::Insertable(int start, int end, const QString& text) const {
  QString piece = text;
  const auto first = std::find_if(piece.cbegin(), piece.cend(), IsBreak);
  piece.truncate(static_cast<qsizetype>(first - piece.cbegin()));
  const qsizetype room = maxLength() - (this->text().size() - (end - start));
  piece.truncate(std::max<qsizetype>(room, 0));
  // A cut between the halves of a surrogate pair would leave half a character.
  if (!piece.isEmpty() && piece.back().isHighSurrogate()) piece.chop(1);
  return piece;
}

bool Edit::Admits(int, int, const QString&) { return true; }

QRect Edit::CharacterRect(int offset) const {
  const QString all = text();
  if (offset < 0 || offset >= all.size()) return {};
  const QFontMetrics metrics(font());
  // The caret's rectangle is centred on the caret, which stands after the text before it.
  const QRect caret = cursorRect();
  const int origin = caret.center().x() - metrics.horizontalAdvance(all.left(cursorPosition()));
  return {origin + metrics.horizontalAdvance(all.left(offset)), caret.top(),
          metrics.horizontalAdvance(all.mid(offset, 1)), caret.height()};
}

void Edit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (!isReadOnly()) RequestPaste(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void Edit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection where the press put the caret.
  if (event->button() == Qt::MiddleButton && !isReadOnly() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    RequestPaste(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void Edit::RequestPaste(QClipboard::Mode mode) {
  ReadClipboardText(mode, this, [this, mode](bool answered, const QString& text) {
    // The window went on while the owner was asked: nothing may go in behind a modal box
    // that has opened since, or into a box that has since become read-only.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!answered || (modal != nullptr && modal != window())) {
      Beep();
      return;
    }
    if (isReadOnly()) return;
    if (mode == QClipboard::Clipboard && hasSelectedText()) {
      PasteAt(selectionStart(), selectionEnd(), text);
    } else if (!text.isEmpty()) {
      PasteAt(cursorPosition(), cursorPosition(), text);
    }
  });
}

// Qt's own menu asks the clipboard's owner for its text before it opens (to enable
// Paste), with the window stopped until it answers. This one has the same commands in the
// same order, with Paste going through RequestPaste and enabled where the clipboard has an
// owner at all.
void Edit::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("qt_edit_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool writable = !isReadOnly();
  const bool selected = hasSelectedText() && echoMode() == QLineEdit::Normal;
  const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled,
                       const std::function<void()>& run) {
    QString caption = QCoreApplication::translate("QLineEdit", text);
    if (key != QKeySequence::UnknownKey &&
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
      caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (QIcon::hasThemeIcon(QLatin1String(name))) action->setIcon(QIcon::fromTheme(QLatin1String(name)));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, run);
  };
  if (writable) {
    add("&Undo", QKeySequence::Undo, "edit-undo", isUndoAvailable(), [this] { undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selected, [this] { cut(); });
  }
  add("&Copy", QKeySequence::Copy, "edit-copy", selected, [this] { copy(); });
  if (writable) {
    add("&Paste", QKeySequence::Paste, "edit-paste", ClipboardHasOwner(QClipboard::Clipboard),
        [this] { RequestPaste(QClipboard::Clipboard); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelectedText(), [this] { del(); });
  }
  if (!menu->isEmpty()) menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, "edit-select-all",
      !text().isEmpty() && selectedText().size() != text().size(), [this] { selectAll(); });
  menu->popup(event->globalPos());
  event->accept();
}

void Edit::dropEvent(QDropEvent* event) {
  if (isReadOnly()) {  // takes nothing (Qt would still ask for the text first)
    event->ignore();
    update();
    return;
  }
  if (event->source() != nullptr) {  // dragged within the program: the text is at hand
    DropText(event, event->mimeData()->text(),
             event->source() == this && event->dropAction() == Qt::MoveAction);
    return;
  }
  const QPointer<Edit> self(this);
  const std::optional<QString> text = WaitForDropText(*event->mimeData());
  if (self == nullptr) return;
  // A drag source that did not answer in time, or a modal window that opened meanwhile
  // (nothing goes in behind it, as with a paste): the drop is refused, and the source told
  // so.
  const QWidget* modal = QApplication::activeModalWidget();
  if (!text || (modal != nullptr && modal != window())) {
    Beep();
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    update();
    return;
  }
  DropText(event, *text, false);
}

void Edit::DropText(QDropEvent* event, const QString& text, bool own_move) {
  if (text.isEmpty() && !own_move) {
    event->ignore();
    update();
    return;
  }
  if (!own_move) {
    const int at = cursorPositionAt(event->position().toPoint());
    if (!isReadOnly() && !Admits(at, at, Insertable(at, at, text))) {
      event->setDropAction(Qt::IgnoreAction);
      event->ignore();
      update();
      return;
    }
  }
  // Qt's own drop, over a copy of the event that carries the text already read: it
  // asks the drag source for nothing more.
  QMimeData read;
  read.setText(text);
  QDropEvent copy(event->position(), event->possibleActions(), &read, event->buttons(), event->modifiers());
  copy.setDropAction(event->dropAction());
  QLineEdit::dropEvent(&copy);
  event->setDropAction(copy.dropAction());
  event->setAccepted(copy.isAccepted());
}

bool Edit::PasteAt(int start, int end, const QString& text) {
  const auto size = static_cast<int>(this->text().size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  const QString piece = Insertable(start, end, text);
  if (!Admits(start, end, piece)) return false;
  if (start == end) {
    deselect();
    setCursorPosition(start);
  } else {
    setSelection(start, end - start);
  }
  insert(piece);  // in place of the selection, as one step of the undo history
  return true;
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
  return TypedByte(first);
}

KeyPressEdit::KeyPressEdit(QWidget* parent) : Edit(parent) { setAttribute(Qt::WA_InputMethodEnabled, false); }

void KeyPressEdit::keyPressEvent(QKeyEvent* event) {
  const QList<uint> text = event->text().toUcs4();
  if (on_key_press_ && text.size() > 1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
    // A key that types several characters at once (a compose sequence, say): each passes
    // the handler on its own and goes in on its own, so that the handler sees the ones
    // before it in the box.
    for (const uint ch : text) {
      char key = TypedByte(static_cast<char32_t>(ch));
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

bool KeyPressEdit::Admits(int start, int end, const QString& text) {
  if (!on_key_press_) return true;
  const QString before = this->text();
  if (on_insertion_) {
    return on_insertion_(text::Cp1252FromQString(before.left(start)),
                         text::Cp1252FromQString(before.mid(start, end - start)),
                         text::Cp1252FromQString(before.mid(end)), text::Cp1252FromQString(text));
  }
  struct Unstage {
    std::optional<QString>& staged;
    ~Unstage() { staged.reset(); }
  } unstage{staged_};
  QString typed;  // the characters offered and admitted so far
  for (const char32_t ch : text.toUcs4()) {
    // The first character is typed over the selection, which is still there; the later ones
    // after those before them.
    staged_ = typed.isEmpty() ? before : before.left(start) + typed + before.mid(end);
    const char offered = TypedByte(ch);
    char key = offered;
    on_key_press_(key);
    if (key == '\0') return false;  // the handler has beeped
    if (offered == '\b') {
      Beep();
      return false;
    }
    typed += QString::fromUcs4(&ch, 1);
  }
  return true;
}

}  // namespace widgets
