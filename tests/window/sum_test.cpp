// SPDX-License-Identifier: MIT
// "ADD": both read-back numbers converted under the current symbol and their sum shown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/exceptions.h"
#include "support/case_name.h"
#include "support/fake_window.h"
#include "support/support.h"

namespace {

using case_name::Quoted;
using case_name::Word;
using case_name::Words;

// Runs Button4Click over a table of operand pairs and checks the sum, or the error, that comes
// out. A SumCase holds the symbol and the texts for Edit2 and Edit3; the single parameterised test
// sets these up before the click, then branches on the outcome. The symbol has to be set first,
// because it governs both how the operands are read and how the sum is written. Two tables feed
// the test: one with the same text in both boxes, one with differing texts.
enum class Outcome { Sum, Refused, Overflow };

struct SumCase {
  char symbol;
  const char* edit2;
  const char* edit3;
  Outcome outcome;
  // The text of Edit4 for a sum, else the converted text that the message quotes.
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const SumCase& c) {
    return os << Quoted(c.edit2) << " + " << Quoted(c.edit3) << " with symbol " << Quoted(c.symbol);
  }
  // Outcome and text are left out of the name, so two rows that differ only there would share one,
  // while GoogleTest wants unique names within an instantiation.
  friend std::string CaseName(const SumCase& c) {
    return Words(c.edit2) + "_plus_" + Words(c.edit3) + "_with_" + Word(c.symbol);
  }
};

// Edit2 and Edit3 holding the same text: the sum is twice the number.
SumCase Twice(char symbol, const char* text, Outcome outcome, const char* result) {
  return {symbol, text, text, outcome, result};
}

// HandlerTest already brings the GoogleTest fixture base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class Sum : public HandlerTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(Sum, ShowsSumOrFailsLeavingTheBoxes) {
  const SumCase c = GetParam();
  SetSymbol(c.symbol);
  window.texts[EditId::Edit2] = c.edit2;
  window.texts[EditId::Edit3] = c.edit3;
  switch (c.outcome) {
    case Outcome::Sum:
      form.Button4Click(nullptr);
      EXPECT_EQ(window.texts[EditId::Edit4], c.text);
      break;
    case Outcome::Refused:
      // The quoted text is the one after the exchange of the point: with ',' the entry "1.5.5" is
      // reported as "1,5.5", since just its first point is replaced.
      EXPECT_THROWS_MESSAGE(base::EConvertError, form.Button4Click(nullptr),
                            "'" + std::string(c.text) + "' is not a valid floating point value");
      break;
    // The message quotes no operand here, so the text of an overflow row is not read.
    case Outcome::Overflow:
      EXPECT_THROWS_MESSAGE(base::EOverflow, form.Button4Click(nullptr), "Floating point overflow");
      break;
  }
  // Edit4 is not set by this test, so "SUM" is the fixture's starting text; finding it again shows
  // that a failed addition wrote no partial result.
  if (c.outcome != Outcome::Sum) {
    EXPECT_EQ(window.texts[EditId::Edit4], "SUM");
  }
  // The exchange must work on a copy: after "1.5" is read as "1,5", the box still has to hold
  // "1.5".
  EXPECT_EQ(window.texts[EditId::Edit2], c.edit2);
  EXPECT_EQ(window.texts[EditId::Edit3], c.edit3);
}

// Range limits come from two number formats. 1E0500 fits extended precision, but the sum does not
// fit a double, hence Overflow; 1E4933 is too large even for extended, hence Refused. The output
// switches to an exponent between 8E14 and 1E15, and between 0,0001 and 1E-5. With 'e' as the
// symbol, "1.5" becomes "1e5" and still reads as 1.5, so the sum is 3.
INSTANTIATE_TEST_SUITE_P(
    SameTextTwice, Sum,
    ::testing::Values(Twice(',', "0.0", Outcome::Sum, "0"), Twice(',', "12.5 ", Outcome::Sum, "25"),
                      Twice(',', "1.25 ", Outcome::Sum, "2,5"), Twice('.', "1.25", Outcome::Sum, "2.5"),
                      Twice(',', "12,5", Outcome::Sum, "25"), Twice('.', "12,5", Outcome::Refused, "12,5"),
                      Twice(',', "1.5.5", Outcome::Refused, "1,5.5"),
                      Twice(',', "1,000.5", Outcome::Refused, "1,000,5"),
                      Twice(',', "", Outcome::Refused, ""), Twice(',', "-", Outcome::Refused, "-"),
                      Twice(',', " -3.5 ", Outcome::Sum, "-7"), Twice(',', "+.5", Outcome::Sum, "1"),
                      Twice(',', ".", Outcome::Sum, "0"), Twice(',', "-0", Outcome::Sum, "0"),
                      Twice(',', "00012.500", Outcome::Sum, "25"), Twice(',', "\t5", Outcome::Refused, "\t5"),
                      Twice(',', "- 5", Outcome::Refused, "- 5"), Twice(',', "1e3", Outcome::Sum, "2000"),
                      Twice(',', "1E", Outcome::Sum, "2"), Twice(',', "2.5E-3", Outcome::Sum, "0,005"),
                      Twice(',', "4E14", Outcome::Sum, "800000000000000"),
                      Twice(',', "5E14", Outcome::Sum, "1E15"), Twice(',', "0.00005", Outcome::Sum, "0,0001"),
                      Twice(',', "0.000005", Outcome::Sum, "1E-5"), Twice(',', "0.1", Outcome::Sum, "0,2"),
                      Twice(',', "0.333333333333333333", Outcome::Sum, "0,666666666666667"),
                      Twice('.', "123456789012345678", Outcome::Sum, "2.46913578024691E17"),
                      Twice(',', "1E308", Outcome::Overflow, ""),
                      Twice(',', "1E4933", Outcome::Refused, "1E4933"),
                      Twice(',', "1E5000", Outcome::Refused, "1E5000"),
                      Twice(',', "1E0500", Outcome::Overflow, ""), Twice(',', "1E-4950", Outcome::Sum, "0"),
                      Twice(' ', "1.25 ", Outcome::Sum, "2 5"), Twice('e', "1.5", Outcome::Sum, "3")),
    ReadableName{});

// The two rows next to the largest double test rounding: adding 1E291 is less than half a unit in
// the last place and rounds back to the maximum, while 1E293 goes past it and overflows.
INSTANTIATE_TEST_SUITE_P(
    TwoTexts, Sum,
    ::testing::Values(SumCase{',', "1.5 ", " 2.5", Outcome::Sum, "4"},
                      SumCase{',', "1.5 ", " -4", Outcome::Sum, "-2,5"},
                      // The operands are added in extended precision before the sum meets the double.
                      SumCase{',', "1E4000", "-1E4000", Outcome::Sum, "0"},
                      SumCase{',', "1E308", "-1E308", Outcome::Sum, "0"},
                      SumCase{',', "1.7976931348623157E308", "1E291", Outcome::Sum, "1,79769313486232E308"},
                      SumCase{',', "1.7976931348623157E308", "1E293", Outcome::Overflow, ""},
                      // Edit3's own first point is exchanged, and its error is reported when Edit2 is good.
                      SumCase{',', "1.5", "1.5.5", Outcome::Refused, "1,5.5"},
                      // Both wrong: Edit2 is converted first, so its error wins.
                      SumCase{',', "x.1", "y.2", Outcome::Refused, "x,1"},
                      SumCase{',', "1E5000", "", Outcome::Refused, "1E5000"}),
    ReadableName{});

}  // namespace
