// SPDX-License-Identifier: MIT
// Typing into the number entry Edit1: which keys type which character, the key filter
// through the real box, and the keys and roads that bypass it.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "support/dec_symbol_guard.h"
#include "widgets/edit.h"
#include "window_fixture.h"

namespace {

// Checks how key presses become characters, and which characters the box Edit1 lets in. A Key
// bundles the code, text and modifiers of one press, and Type sends it to a widget. The tests
// climb in steps: TypedCharacter alone on built events, then KeyPressEdit with a handler of the
// test's own, then Edit1 in the real window, where Prepare sets text, caret and beep count before
// each table row. Deliver brings text in by paste key, context menu or drop instead. The decimal
// symbol is shared state that the filter reads, so each window test sets it before it sends any
// key.
struct Key {
  Qt::Key code;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Qt's codes for letters are those of the capitals, so 'x' gives the code of X with the text "x";
// digits and punctuation stay as they are. No modifier is set, not even for a capital.
Key Char(char c) { return {static_cast<Qt::Key>(QChar(c).toUpper().unicode()), QString(QChar(c))}; }
// Works for Key_A to Key_Z only, as the text is counted from A: Key_C lies 2 above Key_A and gives
// "c".
Key Ctrl(Qt::Key letter) {  // as Qt's synthesized events have it: the letter with Ctrl
  return {letter, QString(QChar(letter - Qt::Key_A + 'a')), Qt::ControlModifier};
}
// Counted from 1 instead, so Key_V, 21 above Key_A, gives the character 0x16. Both forms must lead
// to the same typed character.
Key CtrlCode(Qt::Key letter) {  // as a real X server has it: the control code
  return {letter, QString(QChar(letter - Qt::Key_A + 1)), Qt::ControlModifier};
}
const Key kBackspace{Qt::Key_Backspace, QStringLiteral("\b")};
const Key kReturn{Qt::Key_Return, QStringLiteral("\r")};
const Key kKeypadEnter{Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier};
const Key kEscape{Qt::Key_Escape, QStringLiteral("\x1b")};

// A click is a press followed by a release. The text is passed explicitly because the cases need
// pairs of code and text that QTest would not derive from the code.
void Type(QWidget* target, const Key& key) {
  QTest::sendKeyEvent(QTest::Click, target, key.code, key.text, key.modifiers);
}

struct TypedCase {
  const char* what;
  Key key;
  // Empty when the key types no character at all, which is not the same as typing some character
  // that is then refused.
  std::optional<char> typed;
};

}  // namespace

TEST(TypedCharacter, IsWhatWindowsDeliversForTheKey) {
  // The expected values are single Windows-1252 bytes: the euro sign U+20AC becomes 0x80, and what
  // has no byte there becomes '?'. The text alone does not decide: Delete carries "\x7f" yet types
  // nothing, while Ctrl+Backspace gives 0x7f whether its text is "\b" or empty. With Ctrl and Alt
  // together the text counts again, as AltGr needs it.
  const TypedCase cases[] = {
      {"digit", Char('5'), '5'},
      {"shifted", {Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier}, 'A'},
      {"keypad digit", {Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier}, '5'},
      {"Windows-1252 above ASCII", {Qt::Key_unknown, QString(QChar(0x20AC))}, '\x80'},
      {"outside Windows-1252", {Qt::Key_unknown, QString(QChar(0x3A9))}, '?'},
      {"outside the basic plane", {Qt::Key_unknown, QString::fromUcs4(U"\U0001F600")}, '?'},
      {"backspace", kBackspace, '\b'},
      {"Ctrl+Backspace as the server sends it",
       {Qt::Key_Backspace, QStringLiteral("\b"), Qt::ControlModifier},
       '\x7f'},
      {"Ctrl+Backspace as Qt's tests send it", {Qt::Key_Backspace, QString(), Qt::ControlModifier}, '\x7f'},
      {"Shift+Backspace", {Qt::Key_Backspace, QStringLiteral("\b"), Qt::ShiftModifier}, '\b'},
      {"return", kReturn, '\r'},
      {"Ctrl+Return", {Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier}, '\n'},
      {"keypad enter", kKeypadEnter, '\r'},
      {"escape", kEscape, '\x1b'},
      {"Ctrl+C as letter", Ctrl(Qt::Key_C), '\x03'},
      {"Ctrl+V as control code", CtrlCode(Qt::Key_V), '\x16'},
      {"Ctrl+Shift+X", {Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier | Qt::ShiftModifier}, '\x18'},
      {"Ctrl+[ from the server", {Qt::Key_BracketLeft, QStringLiteral("\x1b"), Qt::ControlModifier}, '\x1b'},
      {"Ctrl with a digit", {Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier}, std::nullopt},
      {"AltGr as Ctrl+Alt",
       {Qt::Key_E, QString(QChar(0x20AC)), Qt::ControlModifier | Qt::AltModifier},
       '\x80'},
      {"tab", {Qt::Key_Tab, QStringLiteral("\t")}, std::nullopt},
      {"delete", {Qt::Key_Delete, QStringLiteral("\x7f")}, std::nullopt},
      {"left arrow", {Qt::Key_Left, QString()}, std::nullopt},
      {"home", {Qt::Key_Home, QString()}, std::nullopt},
      {"shift alone", {Qt::Key_Shift, QString(), Qt::ShiftModifier}, std::nullopt},
      {"F1", {Qt::Key_F1, QString()}, std::nullopt},
  };
  for (const TypedCase& c : cases) {
    // The event is only handed to the function and never sent, so no widget or focus plays a part
    // here.
    const QKeyEvent event(QEvent::KeyPress, c.key.code, c.key.modifiers, c.key.text);
    EXPECT_EQ(widgets::TypedCharacter(event), c.typed) << c.what;
  }
}

TEST(KeyPressEdit, HandlerSeesEachTypedCharacterBeforeTheBox) {
  widgets::KeyPressEdit edit;
  edit.setText(QStringLiteral("12"));
  // Recording the box's text with the key shows that the handler runs before the box changes.
  std::vector<std::pair<char, QString>> seen;  // the key, and the box's text at that moment
  edit.SetKeyPressHandler([&](char& key) {
    seen.emplace_back(key, edit.text());
    // The handler gets the key by reference; setting it to '\0' swallows it, so the box never sees
    // the 'x'.
    if (key == 'x') key = '\0';
  });
  // The steps: '3' makes "123", 'x' is swallowed, Left puts the caret before the 3, Delete leaves
  // "12" and Backspace leaves "1". Left and Delete type no character, so the handler is not called
  // for them and only three entries are expected.
  Type(&edit, Char('3'));
  Type(&edit, Char('x'));
  Type(&edit, {Qt::Key_Left, QString()});
  Type(&edit, {Qt::Key_Delete, QStringLiteral("\x7f")});
  Type(&edit, kBackspace);
  EXPECT_EQ(edit.text(), QStringLiteral("1"));
  const std::vector<std::pair<char, QString>> expected = {
      {'3', QStringLiteral("12")}, {'x', QStringLiteral("123")}, {'\b', QStringLiteral("12")}};
  EXPECT_EQ(seen, expected);
  // Text committed by an input method arrives without key presses and would pass the handler by.
  EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));
}

namespace {

// One key typed into a prepared box. The texts before and after are byte strings in the window's
// own encoding, so a euro sign is the single byte 0x80.
struct FilterCase {
  char symbol;
  const char* before;
  int select_from, select_length;  // -1: no selection, caret at the end
  Key key;
  const char* after;
  bool beep;
};

}  // namespace

class Edit1Filter : public WindowTest {
 protected:
  Edit1Filter() {
    ShowAndActivate();
    edit1 = Control<QLineEdit>("Edit1");
    edit1->setFocus();
  }
  // The box holds the text, with that selection, or with the caret at the end where
  // select_from is negative; no beep heard yet.
  void Prepare(const char* before, int select_from, int select_length) {
    // The text goes in first, because the selection and the caret refer to it.
    window.Ops().SetText(EditId::Edit1, before);
    if (select_from >= 0) {
      edit1->setSelection(select_from, select_length);
    } else {
      edit1->end(false);
    }
    // Cleared last, so that nothing heard during the preparation counts towards the case.
    beeps = 0;
  }
  QLineEdit* edit1 = nullptr;
};

TEST_F(Edit1Filter, AdmitsDigitsMinusBackspaceAndOneSymbol) {
  // The symbol is looked for in the whole box, selection included: with the comma of "1,2"
  // selected, typing a comma is still refused. The symbol's rule also comes before the digits':
  // with '5' as symbol, "15" refuses another 5 while "12" takes one. A minus passes anywhere and
  // any number of times. For the text "2,," typed after "1", the 2 and the first comma go in and
  // only the second comma beeps, giving "12,".
  const FilterCase cases[] = {
      {',', "", -1, 0, Char('5'), "5", false},
      {',', "12", -1, 0, Char(','), "12,", false},
      {',', "1,2", -1, 0, Char(','), "1,2", true},
      {',', "1,2", 1, 1, Char(','), "1,2", true},
      {',', "12", -1, 0, Char('.'), "12", true},
      {'.', "12", -1, 0, Char('.'), "12.", false},
      {'.', "1.2", -1, 0, Char(','), "1.2", true},
      {',', "12", -1, 0, Char('-'), "12-", false},
      {',', "-1-2-", -1, 0, Char('-'), "-1-2--", false},
      {',', "1,2", -1, 0, kBackspace, "1,", false},
      {',', "12", 0, 1, kBackspace, "2", false},
      {',', "1 2", -1, 0, {Qt::Key_Backspace, QStringLiteral("\b"), Qt::ControlModifier}, "1 2", true},
      {',', "12", -1, 0, {Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier}, "12", true},
      {',', "12", -1, 0, Char('a'), "12", true},
      {',', "12", -1, 0, kReturn, "12", true},
      {',', "12", -1, 0, kKeypadEnter, "12", true},
      {',', "12", -1, 0, kEscape, "12", true},
      {',', "12", 0, 2, Ctrl(Qt::Key_C), "12", true},
      {',', "12", 0, 2, CtrlCode(Qt::Key_X), "12", true},
      {',', "12", 0, 2, Ctrl(Qt::Key_X), "12", true},
      {',', "12", -1, 0, CtrlCode(Qt::Key_Z), "12", true},
      {'5', "15", -1, 0, Char('5'), "15", true},
      {'5', "12", -1, 0, Char('5'), "125", false},
      {' ', "12", -1, 0, {Qt::Key_Space, QStringLiteral(" ")}, "12 ", false},
      {' ', "1 2", -1, 0, {Qt::Key_Space, QStringLiteral(" ")}, "1 2", true},
      {'\x80', "12", -1, 0, {Qt::Key_unknown, QString(QChar(0x20AC))}, "12\x80", false},
      {',', "12", -1, 0, {Qt::Key_unknown, QString(QChar(0x3A9))}, "12", true},
      // A key that types several characters: each passes the filter on its own.
      {',', "1", -1, 0, {Qt::Key_unknown, QStringLiteral("2,,")}, "12,", true},
      {',', "1", -1, 0, {Qt::Key_unknown, QStringLiteral("34")}, "134", false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "symbol '" << c.symbol << "', box '" << c.before << "', key "
                                    << c.key.text.toStdString());
    // Made anew for each row, before the key is sent, since the rows differ in their symbol.
    DecSymbolGuard symbol(c.symbol);
    Prepare(c.before, c.select_from, c.select_length);
    Type(edit1, c.key);
    EXPECT_EQ(window.Ops().Text(EditId::Edit1), c.after);
    EXPECT_EQ(beeps, c.beep ? 1 : 0);
  }
}

TEST_F(Edit1Filter, RefusedClipboardKeysDoNothingWhileOtherBoxesUseThem) {
  DecSymbolGuard symbol(',');
  // Differs from the box's "12", so that both a paste that went through and a copy that went
  // through would show.
  QGuiApplication::clipboard()->setText(QStringLiteral("99"));
  window.Ops().SetText(EditId::Edit1, "12");
  edit1->end(false);
  Type(edit1, Ctrl(Qt::Key_V));
  Type(edit1, CtrlCode(Qt::Key_V));
  // Without a selection a copy would have nothing to take, and the clipboard check below would
  // prove nothing.
  edit1->selectAll();
  Type(edit1, Ctrl(Qt::Key_C));
  Type(edit1, CtrlCode(Qt::Key_C));
  EXPECT_EQ(window.Ops().Text(EditId::Edit1), "12");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("99"));
  // One beep for each refused key: two forms of Ctrl+V and two of Ctrl+C.
  EXPECT_EQ(beeps, 4);

  auto* edit2 = Control<QLineEdit>("Edit2");
  edit2->setFocus();
  edit2->end(false);
  // The same key that Edit1 refused pastes here: the box's initial "0.0" takes "99" and then "x".
  // The beep count staying at 4 shows that no filter ran.
  Type(edit2, Ctrl(Qt::Key_V));
  Type(edit2, Char('x'));
  EXPECT_EQ(window.Ops().Text(EditId::Edit2), "0.099x") << "Edit2 to Edit5 take every key unfiltered";
  EXPECT_EQ(beeps, 4);
}

TEST_F(Edit1Filter, KeysThatTypeNothingReachTheBoxUnfiltered) {
  DecSymbolGuard symbol(',');
  window.Ops().SetText(EditId::Edit1, "123");
  edit1->end(false);
  // Left and Delete take the 3 out of "123", then Home and Delete take the 1, which leaves "2".
  Type(edit1, {Qt::Key_Left, QString()});
  Type(edit1, {Qt::Key_Delete, QStringLiteral("\x7f")});
  Type(edit1, {Qt::Key_Home, QString()});
  Type(edit1, {Qt::Key_Delete, QStringLiteral("\x7f")});
  EXPECT_EQ(window.Ops().Text(EditId::Edit1), "2");
  EXPECT_EQ(beeps, 0);
  // Tab carries the text "\t", yet it must move the focus on rather than be refused with a beep.
  Type(edit1, {Qt::Key_Tab, QStringLiteral("\t")});
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Convert"));
  EXPECT_EQ(beeps, 0);
}

namespace {

// The roads by which text reaches the entry without being typed (middle click needs a
// selection clipboard, which the offscreen platform lacks; the end-to-end tests take it).
enum class Road { PasteKey, ContextMenu, Drop };

// Brings the text to the box by one road, at the caret or over the selection. A failed ASSERT
// leaves only this function; the calling test goes on to its own checks.
void Deliver(Road road, QLineEdit* box, const QString& text) {
  switch (road) {
    case Road::PasteKey:  // Shift+Insert types no character
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case Road::ContextMenu: {  // the menu that the right button opens, and its Paste
      QGuiApplication::clipboard()->setText(text);
      const QPoint at = box->rect().center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
      QApplication::sendEvent(box, &event);
      // The box opens its menu without waiting for a choice, so the menu is already the active
      // popup when sendEvent returns.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* paste = nullptr;
      // The label holds an ampersand for its mnemonic and may end in the shortcut's name, hence
      // the removal and the comparison of the beginning only.
      for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Paste"))) paste = action;
      ASSERT_NE(paste, nullptr);
      paste->trigger();
      // Triggering an action from code does not close the menu, and one left open would still be
      // the active popup in the next case.
      menu->close();
      break;
    }
    case Road::Drop: {  // dropped where the caret stands
      // Walks from the left edge to the first pixel that the box maps to the caret's position: in
      // an empty box that is x = 0, in "12" with the caret at the end the first one that counts as
      // behind the 2.
      QPoint at(0, box->height() / 2);
      while (at.x() < box->width() && box->cursorPositionAt(at) != box->cursorPosition()) at.rx()++;
      // The walk stops at the box's width when no pixel matches; a drop there would miss the box.
      ASSERT_LT(at.x(), box->width());
      DropText(box, at, text);
      break;
    }
  }
}

}  // namespace

// Text that arrives by any road but a key goes in only if every one of its characters,
// typed in turn at that place, would pass the filter; else nothing changes and the beep
// sounds once.
TEST_F(Edit1Filter, TextFromOtherRoadsGoesInOnlyIfTypingItWould) {
  // Refusal is all or nothing, unlike a key with several characters: "1,2,3" leaves the box empty
  // instead of "1,2". Over the selected "1,5", the text ",2" fails because its comma meets the old
  // one, while in "2,5" the 2 has already replaced the selection when the comma comes. A
  // backspace, which passes as a key, is refused inside a text.
  const struct {
    const char* what;
    char symbol;
    const char* before;
    int select_from, select_length;  // -1: no selection, caret at the end
    QString text;
    const char* after;  // the box unchanged when refused, which beeps once
  } cases[] = {
      {"the data line of two numbers", ',', "", -1, 0, QStringLiteral("1,5;2,5"), ""},
      {"a negative number", ',', "", -1, 0, QStringLiteral("-12,5"), "-12,5"},
      {"after what the box holds", ',', "7", -1, 0, QStringLiteral("-12,5"), "7-12,5"},
      {"a second symbol within the text", ',', "", -1, 0, QStringLiteral("1,2,3"), ""},
      {"a symbol when the box has one", ',', "1,5", -1, 0, QStringLiteral(",5"), "1,5"},
      {"the point when the comma is in force", ',', "12", -1, 0, QStringLiteral("3.4"), "12"},
      {"the point in force", '.', "", -1, 0, QStringLiteral("3.4"), "3.4"},
      {"a blank", ',', "", -1, 0, QStringLiteral("1 5"), ""},
      {"a backspace, which typed would delete", ',', "12", -1, 0, QStringLiteral("3\b4"), "12"},
      {"outside Windows-1252", ',', "12", -1, 0, QString(QChar(0x3A9)), "12"},
      {"the part before a line break only", ',', "", -1, 0, QStringLiteral("1,5\r\n;x"), "1,5"},
      // Over a selection the first character still sees the whole box, as when typed.
      {"over a selection holding the symbol", ',', "1,5", 0, 3, QStringLiteral(",2"), "1,5"},
      {"over a selection, the symbol second", ',', "1,5", 0, 3, QStringLiteral("2,5"), "2,5"},
  };
  for (const Road road : {Road::PasteKey, Road::ContextMenu, Road::Drop}) {
    for (const auto& c : cases) {
      if (road == Road::Drop && c.select_from >= 0) continue;  // a drop goes where it falls
      SCOPED_TRACE(testing::Message() << "road " << static_cast<int>(road) << ": " << c.what);
      DecSymbolGuard symbol(c.symbol);
      Prepare(c.before, c.select_from, c.select_length);
      Deliver(road, edit1, c.text);
      EXPECT_EQ(window.Ops().Text(EditId::Edit1), c.after);
      // An unchanged box stands for a refusal, so a new row whose accepted text leaves the box as
      // it was would wrongly expect a beep. The std::string makes this compare contents and not
      // pointers.
      EXPECT_EQ(beeps, std::string(c.after) == c.before ? 1 : 0);
    }
  }
}
