// SPDX-License-Identifier: MIT
// The symbol display ("Read" and the first activation) and the three selection buttons.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/dec_symbol_guard.h"
#include "support/fake_window.h"
#include "support/support.h"

namespace {

// Checks how the decimal symbol travels between DecSymbol, the three selection buttons and the
// display. A button click changes DecSymbol at once, while the labels follow at the next
// ReadDecSymbolClick, which also presses the button that matches the symbol and may rewrite Edit5.
// Parameterised tests cover the display and the User button separately; the tests at the end chain
// clicks and reads, where the order of the calls decides what is seen.
struct DisplayCase {
  char symbol;
  const char* verdict;
  SpeedButtonId pressed;
  const char* edit5_after;  // Edit5 held "keep" before the display

  friend std::string CaseName(const DisplayCase& c) { return case_name::Words(std::string(1, c.symbol)); }
  friend std::ostream& operator<<(std::ostream& os, const DisplayCase& c) {
    return os << "symbol " << case_name::Quoted(std::string(1, c.symbol), '\'');
  }
};

class SymbolDisplay : public HandlerTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(SymbolDisplay, ShowsSymbolVerdictAndPressedButton) {
  const DisplayCase c = GetParam();
  SetSymbol(c.symbol);
  // A marker that no row has as its symbol, so an Edit5 left alone can be told from one rewritten
  // with the symbol.
  window.texts[EditId::Edit5] = "keep";
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(window.captions[LabelId::Label3], std::string(1, c.symbol));
  EXPECT_EQ(window.captions[LabelId::Label4], c.verdict);
  EXPECT_EQ(window.down, c.pressed);
  EXPECT_EQ(window.texts[EditId::Edit5], c.edit5_after);
  EXPECT_EQ(DecSymbol, c.symbol) << "the display never changes the symbol";
}

// Only '.' earns the "run" verdict. Point and comma have buttons of their own and leave Edit5
// alone; the other symbols press User and replace "keep" with the single character. '\xE9' covers
// a byte beyond ASCII, which is negative where char is signed.
INSTANTIATE_TEST_SUITE_P(Symbols, SymbolDisplay,
                         ::testing::Values(DisplayCase{'.', "run GORVA.", SpeedButtonId::point, "keep"},
                                           DisplayCase{',', "NOT run GORVA.", SpeedButtonId::comma, "keep"},
                                           DisplayCase{';', "NOT run GORVA.", SpeedButtonId::User, ";"},
                                           DisplayCase{' ', "NOT run GORVA.", SpeedButtonId::User, " "},
                                           DisplayCase{'\xE9', "NOT run GORVA.", SpeedButtonId::User,
                                                       "\xE9"}),
                         ReadableName{});

// Uses a bare FakeWindow without calling a handler, so these are the starting values. Label4 has
// no full stop yet; the verdicts written by the display end in one.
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

  friend std::string CaseName(const UserCase& c) { return case_name::Words(c.edit5_before); }
  friend std::ostream& operator<<(std::ostream& os, const UserCase& c) {
    return os << "User Value " << case_name::Quoted(c.edit5_before);
  }
};

class UserSelection : public HandlerTest, public ::testing::WithParamInterface<UserCase> {};

// The blanks are appended before the first character is taken, so an empty box still yields a
// symbol: "" becomes three blanks and the symbol is ' '.
TEST_P(UserSelection, AppendsThreeBlanksAndTakesFirstCharacter) {
  const UserCase c = GetParam();
  // No row expects ',', so a click that failed to set the symbol would show up.
  SetSymbol(',');
  window.texts[EditId::Edit5] = c.edit5_before;
  window.Click(form, SpeedButtonId::User);
  EXPECT_EQ(window.texts[EditId::Edit5], c.edit5_after);
  EXPECT_EQ(DecSymbol, c.symbol);
  EXPECT_EQ(window.down, SpeedButtonId::User);
}

// Leading blanks are not trimmed: " x" selects ' ', not 'x'. A box that already holds three blanks
// grows to six, so repeated clicks lengthen the text.
INSTANTIATE_TEST_SUITE_P(Values, UserSelection,
                         ::testing::Values(UserCase{"", "   ", ' '}, UserCase{"   ", "      ", ' '},
                                           UserCase{"ab", "ab   ", 'a'}, UserCase{" x", " x   ", ' '},
                                           UserCase{".", ".   ", '.'}, UserCase{"7", "7   ", '7'}),
                         ReadableName{});

using SymbolSelection = HandlerTest;

// After the click on point, DecSymbol is '.' while Label3 still shows "," from the earlier read;
// the second read brings label and verdict into line.
TEST_F(SymbolSelection, SelectionShowsOnlyAfterRead) {
  SetSymbol(',');
  form.ReadDecSymbolClick(nullptr);
  window.Click(form, SpeedButtonId::point);
  EXPECT_EQ(DecSymbol, '.');
  EXPECT_EQ(window.captions[LabelId::Label3], ",") << "the label waits for Read";
  EXPECT_EQ(window.captions[LabelId::Label4], "NOT run GORVA.");
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(window.captions[LabelId::Label3], ".");
  EXPECT_EQ(window.captions[LabelId::Label4], "run GORVA.");

  window.Click(form, SpeedButtonId::comma);
  EXPECT_EQ(DecSymbol, ',');
  window.Click(form, SpeedButtonId::comma);  // clicking the pressed button runs it again
  EXPECT_EQ(DecSymbol, ',');
  EXPECT_EQ(window.down, SpeedButtonId::comma);
}

// The click leaves "ab" plus three blanks in Edit5 and takes 'a'; the read then cuts the box down
// to that one letter.
TEST_F(SymbolSelection, UserThenReadShowsLetterAndRewritesEdit5) {
  SetSymbol('.');
  window.texts[EditId::Edit5] = "ab";
  window.Click(form, SpeedButtonId::User);
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(window.captions[LabelId::Label3], "a");
  EXPECT_EQ(window.captions[LabelId::Label4], "NOT run GORVA.");
  EXPECT_EQ(window.texts[EditId::Edit5], "a");
}

// The read goes by the symbol, not by the button that chose it: '.' entered through User moves the
// pressed state to point. As point does not rewrite Edit5, the blanks added by the click remain.
TEST_F(SymbolSelection, UserPointThenReadPressesPointAndKeepsEdit5) {
  SetSymbol(',');
  window.texts[EditId::Edit5] = ".";
  window.Click(form, SpeedButtonId::User);
  EXPECT_EQ(window.down, SpeedButtonId::User);
  form.ReadDecSymbolClick(nullptr);
  EXPECT_EQ(window.down, SpeedButtonId::point);
  EXPECT_EQ(window.captions[LabelId::Label4], "run GORVA.");
  EXPECT_EQ(window.texts[EditId::Edit5], ".   ");
}

}  // namespace
