// SPDX-License-Identifier: MIT
// The number entry's key filter and its conversion to point form, through the handlers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/fake_window.h"

namespace {

using case_name::Quoted;
using case_name::Word;
using case_name::Words;

// One key offered to a box that already holds text, with the DecSymbol in force. The text matters
// because the symbol is admitted only while the box doesn't contain it yet.
struct KeyCase {
  char symbol;
  const char* text;
  char key;
  bool accepted;
  // GoogleTest prints the parameter through this operator when a case fails.
  friend std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
    return os << "key " << Quoted(c.key) << " into " << Quoted(c.text) << " with symbol " << Quoted(c.symbol)
              << (c.accepted ? ", admitted" : ", dropped");
  }
  friend std::string CaseName(const KeyCase& c) {
    return Word(c.key) + "_into_" + Words(c.text) + "_with_" + Word(c.symbol);
  }
};

// The fixture's base is already HandlerTest, so the parameter comes in through WithParamInterface
// instead of TestWithParam, which would bring a second Test base.
class KeyFilter : public HandlerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilter, AdmitsOrDropsWithOneBeep) {
  const KeyCase c = GetParam();
  SetSymbol(c.symbol);
  window.texts[EditId::Edit1] = c.text;
  // The handler takes the key by reference and drops it by setting it to '\0', so it needs a
  // variable of its own; c.key stays for the comparison.
  char key = c.key;
  form.Edit1KeyPress(nullptr, key);
  if (c.accepted) {
    EXPECT_EQ(key, c.key) << "an admitted key goes on unchanged";
    EXPECT_EQ(window.beeps, 0);
  } else {
    EXPECT_EQ(key, '\0');
    EXPECT_EQ(window.beeps, 1);
  }
  EXPECT_EQ(window.texts[EditId::Edit1], c.text) << "the filter never writes the box";
}

// The rows admit digits, backspace and '-' at any place and any number of times, and DecSymbol
// once. The symbol's check comes before the digit's: with '5' as symbol, a '5' is dropped from
// "15" but goes into "12". Enter, Escape and the other control codes in the table are dropped with
// a beep like letters.
INSTANTIATE_TEST_SUITE_P(Table, KeyFilter,
                         ::testing::Values(KeyCase{',', "", '5', true}, KeyCase{',', "12", ',', true},
                                           KeyCase{',', "1,2", ',', false}, KeyCase{',', "12", '.', false},
                                           KeyCase{'.', "12", '.', true}, KeyCase{'.', "1.2", ',', false},
                                           KeyCase{',', "12", '-', true}, KeyCase{',', "-1-2-", '-', true},
                                           KeyCase{',', "1,2", '\b', true}, KeyCase{',', "", '\b', true},
                                           KeyCase{',', "12", 'a', false}, KeyCase{',', "12", '\r', false},
                                           KeyCase{',', "12", '\x1B', false},
                                           KeyCase{',', "12", '\x03', false},
                                           KeyCase{',', "12", '\x16', false},
                                           KeyCase{',', "12", '\x18', false}, KeyCase{'5', "15", '5', false},
                                           KeyCase{'5', "12", '5', true}, KeyCase{' ', "12", ' ', true},
                                           KeyCase{' ', "1 2", ' ', false}, KeyCase{',', "12", ' ', false},
                                           KeyCase{',', "12", '\xE9', false}),
                         ReadableName{});

// DecSymbol is read afresh for each key. '1' and ',' pass, then the click makes '.' the symbol;
// '.' passes because "1," holds none, and the second ',' is dropped with the one beep. The ','
// already in the box stays.
TEST(KeyFilter, FollowsSymbolChangedBetweenKeys) {
  FakeForm handlers(',');
  FakeWindow& w = handlers.window;
  TForm1& form = handlers.form;
  w.Type(form, '1');
  w.Type(form, ',');
  w.Click(form, SpeedButtonId::point);
  w.Type(form, '.');
  w.Type(form, ',');
  EXPECT_EQ(w.texts[EditId::Edit1], "1,.");
  EXPECT_EQ(w.beeps, 1);
}

struct ConvertCase {
  char symbol;
  const char* entry;
  const char* result;
  friend std::ostream& operator<<(std::ostream& os, const ConvertCase& c) {
    return os << Quoted(c.entry) << " with symbol " << Quoted(c.symbol) << ", expected " << Quoted(c.result);
  }
  friend std::string CaseName(const ConvertCase& c) { return Words(c.entry) + "_with_" + Word(c.symbol); }
};

class PointForm : public HandlerTest, public ::testing::WithParamInterface<ConvertCase> {};

// The last DecSymbol in the entry becomes the point and earlier ones vanish: "1,2,3" gives "12.3".
// Other separators and letters go too, while '-' stays wherever it is, as in "1-2". An entry with
// neither symbol nor point gets ".0" at its end, so "" gives ".0"; one that ends in the symbol
// gets no zero, so "5," gives "5.".
TEST_P(PointForm, RewritesEntryWithExactlyOnePoint) {
  const ConvertCase c = GetParam();
  SetSymbol(c.symbol);
  window.texts[EditId::Edit1] = c.entry;
  form.ConvertClick(nullptr);
  EXPECT_EQ(window.texts[EditId::Edit1], c.result);
  EXPECT_EQ(window.beeps, 0);
}

// The symbol is matched by case: with 'a', "1a5A" gives "1.5", the 'A' being dropped as a letter.
// With '5' as symbol, the digit itself turns into the point, so "152" gives "1.2".
INSTANTIATE_TEST_SUITE_P(
    Table, PointForm,
    ::testing::Values(ConvertCase{',', "", ".0"}, ConvertCase{',', "-", "-.0"},
                      ConvertCase{',', "12", "12.0"}, ConvertCase{',', "1,5", "1.5"},
                      ConvertCase{',', "-1,5", "-1.5"}, ConvertCase{',', "5,", "5."},
                      ConvertCase{',', ",5", ".5"}, ConvertCase{'.', "1.5", "1.5"},
                      ConvertCase{'.', "1,234.5", "1234.5"}, ConvertCase{',', "1.234,5", "1234.5"},
                      ConvertCase{',', "1.5,2", "15.2"}, ConvertCase{',', "1,2,3", "12.3"},
                      ConvertCase{',', "1 234,5", "1234.5"}, ConvertCase{',', "1-2", "1-2.0"},
                      ConvertCase{'5', "152", "1.2"}, ConvertCase{'5', "5", "."},
                      ConvertCase{' ', "1 5", "1.5"}, ConvertCase{',', "abc", ".0"},
                      ConvertCase{'a', "1a5A", "1.5"}, ConvertCase{',', "12.50", "12.50"}),
    ReadableName{});

}  // namespace

namespace {

// What a text arriving in one piece used to cost: each character offered to the key-press
// handler in turn, the box staged as typing would leave it, a backspace refused with a beep.
// The verdict and the number of beeps.
std::pair<bool, int> OfferedKeyByKey(const std::string& head, const std::string& replaced,
                                     const std::string& tail, const std::string& inserted) {
  // A new form for each call, so that w.beeps counts this insertion alone.
  FakeForm handlers;
  FakeWindow& w = handlers.window;
  TForm1& form = handlers.form;
  std::string typed;
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    // The first key arrives while the selected text is still in the box; from the second on, the
    // typed characters have taken its place. With symbol ',', head "1" and "," selected, inserting
    // ",1" fails at once because the box still holds a ','. Inserting "1," passes, since the box
    // is "11" when the ',' comes.
    w.texts[EditId::Edit1] = i == 0 ? head + replaced + tail : head + typed + tail;
    char key = inserted[i];
    form.Edit1KeyPress(nullptr, key);
    // This check must come before the backspace one: a dropped key has already beeped in the
    // handler, and a dropped '\b' would otherwise be counted twice.
    if (key == '\0') return {false, w.beeps};
    if (inserted[i] == '\b') return {false, w.beeps + 1};
    typed += inserted[i];
  }
  // Also the result for an empty insertion, which offers no key: admitted, with no beep.
  return {true, w.beeps};
}

// Every text of up to `length` characters over `alphabet`.
std::vector<std::string> Texts(const std::string& alphabet, std::size_t length) {
  // Starts from the empty text, and each pass extends the texts of the previous length by one
  // character. For four characters and length 2 that gives 1 + 4 + 16 = 21 texts.
  std::vector<std::string> out{""};
  for (std::size_t begin = 0, n = 1; n <= length; ++n) {
    // Taken before the pass appends anything, so the loop covers only the previous length, [begin,
    // end), although out grows under it. Access is by index because push_back may move the
    // elements.
    const std::size_t end = out.size();
    for (std::size_t i = begin; i < end; ++i)
      for (const char c : alphabet) out.push_back(out[i] + c);
    begin = end;
  }
  return out;
}

}  // namespace

// The one-pass weighing of a whole insertion gives, for every text, selection and symbol,
// the verdict and the one beep of offering it key by key.
TEST(Edit1Insertion, WeighsInOnePassAsKeyByKeyWould) {
  // A digit, both separators and the backspace are enough to reach each kind of verdict, and each
  // character also serves as the symbol. The loops try 4 * 5 * 21 * 5 * 85 = 178500 combinations,
  // so a longer alphabet or length gets expensive fast.
  const std::string alphabet = "1,.\b";
  const auto short_texts = Texts(alphabet, 1);
  const auto selections = Texts(alphabet, 2);
  const auto insertions = Texts(alphabet, 3);
  for (const char symbol : {',', '.', '1', '\b'}) {
    DecSymbolGuard guard(symbol);
    for (const auto& head : short_texts)
      for (const auto& replaced : selections)
        for (const auto& tail : short_texts)
          for (const auto& inserted : insertions) {
            FakeForm handlers;
            FakeWindow& w = handlers.window;
            TForm1& form = handlers.form;
            // A statement of its own, so that the call has finished before w.beeps is read; as
            // arguments of one make_pair the two would have no fixed order.
            const bool admitted = form.Edit1Admits(head, replaced, tail, inserted);
            const auto expected = OfferedKeyByKey(head, replaced, tail, inserted);
            // ASSERT ends the test at the first mismatch, and the message names the symbol and all
            // four texts needed to repeat it.
            ASSERT_EQ(std::make_pair(admitted, w.beeps), expected)
                << "symbol " << Quoted(symbol) << ", " << Quoted(head) << " [" << Quoted(replaced) << "] "
                << Quoted(tail) << " takes " << Quoted(inserted);
          }
  }
}
