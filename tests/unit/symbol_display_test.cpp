// The symbol display ("Read" and the first activation) and the three selection buttons.
#include <gtest/gtest.h>

#include "dec_symbol_guard.h"
#include "fake_window.h"

namespace {

// One DecSymbol and what Read must show for it. '.' presses point and ',' presses comma, both
// leaving Edit5 alone; the other symbols in the table press User and go into Edit5. Only '.' gets
// the "run GORVA." verdict.
struct DisplayCase {
  char symbol;
  const char* verdict;
  SpeedButtonId pressed;
  const char* edit5_after;  // Edit5 held "keep" before the display
};

class SymbolDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(SymbolDisplay, ShowsSymbolVerdictAndPressedButton) {
  const DisplayCase c = GetParam();
  DecSymbolGuard guard(c.symbol);
  FakeWindow w;
  TForm1 form(w);
  // A marker that no case could produce by itself, so an untouched Edit5 can be told from a
  // rewritten one: with ';' it becomes ";", with ',' it stays "keep".
  w.texts[EditId::Edit5] = "keep";
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(w.captions[LabelId::Label3], std::string(1, c.symbol));
  EXPECT_EQ(w.captions[LabelId::Label4], c.verdict);
  EXPECT_EQ(w.down, c.pressed);
  EXPECT_EQ(w.texts[EditId::Edit5], c.edit5_after);
  EXPECT_EQ(DecSymbol, c.symbol) << "the display never changes the symbol";
}

// '\xE9' lies outside ASCII and is negative where char is signed; it must still reach Label3 and
// Edit5 as one unchanged byte.
INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolDisplay,
    ::testing::Values(DisplayCase{'.', "run GORVA.", SpeedButtonId::point, "keep"},
                      DisplayCase{',', "NOT run GORVA.", SpeedButtonId::comma, "keep"},
                      DisplayCase{';', "NOT run GORVA.", SpeedButtonId::User, ";"},
                      DisplayCase{' ', "NOT run GORVA.", SpeedButtonId::User, " "},
                      DisplayCase{'\xE9', "NOT run GORVA.", SpeedButtonId::User, "\xE9"}));

// No TForm1 is built here, so these are the values FakeWindow itself starts with. Label4 has no
// full stop yet, which tells the starting caption from the "run GORVA." that Read writes.
TEST(SymbolDisplay, InitialFieldsBeforeFirstActivation) {
  FakeWindow w;
  EXPECT_EQ(w.texts[EditId::Edit1], "");
  EXPECT_EQ(w.texts[EditId::Edit2], "0.0");
  EXPECT_EQ(w.texts[EditId::Edit3], "0.0");
  EXPECT_EQ(w.texts[EditId::Edit4], "SUM");
  EXPECT_EQ(w.texts[EditId::Edit5], "");
  EXPECT_EQ(w.captions[LabelId::Label3], "     ");
  EXPECT_EQ(w.captions[LabelId::Label4], "run GORVA");
  EXPECT_EQ(w.down, SpeedButtonId::comma);
}

struct UserCase {
  const char* edit5_before;
  const char* edit5_after;
  char symbol;
};

class UserSelection : public ::testing::TestWithParam<UserCase> {};

// The blanks guarantee a first character even for an empty box: "" becomes three blanks and the
// symbol is ' '. They are added on every click, so three blanks grow to six, and a leading blank
// wins over what follows: " x" also gives ' '.
TEST_P(UserSelection, AppendsThreeBlanksAndTakesFirstCharacter) {
  const UserCase c = GetParam();
  // No case expects ',', so a click that failed to set DecSymbol would show up in every row.
  DecSymbolGuard guard(',');
  FakeWindow w;
  TForm1 form(w);
  w.texts[EditId::Edit5] = c.edit5_before;
  w.Click(form, SpeedButtonId::User);
  EXPECT_EQ(w.texts[EditId::Edit5], c.edit5_after);
  EXPECT_EQ(DecSymbol, c.symbol);
  // The click leaves User pressed even when the symbol it took is '.'; only a later Read matches
  // the button to the symbol.
  EXPECT_EQ(w.down, SpeedButtonId::User);
}

INSTANTIATE_TEST_SUITE_P(Values, UserSelection,
                         ::testing::Values(UserCase{"", "   ", ' '}, UserCase{"   ", "      ", ' '},
                                           UserCase{"ab", "ab   ", 'a'}, UserCase{" x", " x   ", ' '},
                                           UserCase{".", ".   ", '.'}, UserCase{"7", "7   ", '7'}));

// A selection button changes DecSymbol at once, but Label3 and Label4 keep the result of the last
// Read, so they can disagree with the symbol until Read runs again.
TEST(SymbolSelection, SelectionShowsOnlyAfterRead) {
  DecSymbolGuard guard(',');
  FakeWindow w;
  TForm1 form(w);
  form.ReadDecSymbolClick(nullptr);
  w.Click(form, SpeedButtonId::point);
  EXPECT_EQ(DecSymbol, '.');
  EXPECT_EQ(w.captions[LabelId::Label3], ",") << "the label waits for Read";
  EXPECT_EQ(w.captions[LabelId::Label4], "NOT run GORVA.");
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(w.captions[LabelId::Label3], ".");
  EXPECT_EQ(w.captions[LabelId::Label4], "run GORVA.");

  w.Click(form, SpeedButtonId::comma);
  EXPECT_EQ(DecSymbol, ',');
  w.Click(form, SpeedButtonId::comma);  // clicking the pressed button runs it again
  EXPECT_EQ(DecSymbol, ',');
  EXPECT_EQ(w.down, SpeedButtonId::comma);
}

// The click turns "ab" into "ab   " and takes 'a'. Read then replaces the whole box with the
// symbol alone, so both the 'b' and the blanks are gone.
TEST(SymbolSelection, UserThenReadShowsLetterAndRewritesEdit5) {
  DecSymbolGuard guard('.');
  FakeWindow w;
  TForm1 form(w);
  w.texts[EditId::Edit5] = "ab";
  w.Click(form, SpeedButtonId::User);
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(w.captions[LabelId::Label3], "a");
  EXPECT_EQ(w.captions[LabelId::Label4], "NOT run GORVA.");
  EXPECT_EQ(w.texts[EditId::Edit5], "a");
}

// Read goes by the symbol, not by the button that set it: '.' typed as a user value moves the
// pressed button from User to point. Since that is not the User case, Edit5 keeps the blanks the
// click added.
TEST(SymbolSelection, UserPointThenReadPressesPointAndKeepsEdit5) {
  DecSymbolGuard guard(',');
  FakeWindow w;
  TForm1 form(w);
  w.texts[EditId::Edit5] = ".";
  w.Click(form, SpeedButtonId::User);
  EXPECT_EQ(w.down, SpeedButtonId::User);
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(w.down, SpeedButtonId::point);
  EXPECT_EQ(w.captions[LabelId::Label4], "run GORVA.");
  EXPECT_EQ(w.texts[EditId::Edit5], ".   ");
}

}  // namespace
