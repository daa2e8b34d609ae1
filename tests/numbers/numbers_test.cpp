// SPDX-License-Identifier: MIT
// The two number conversions of the sum: text to extended number and double to text.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "numbers/numbers.h"
#include "support/support.h"

namespace {

using case_name::Quoted;
using case_name::Word;
using case_name::Words;

// Unsigned big integer, just enough to hold powers of ten and extended numbers exactly.
class Big {
 public:
  explicit Big(std::uint64_t v = 0) {
    limbs_ = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    Trim();
  }
  Big& operator*=(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t p = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
    return *this;
  }
  Big operator<<(int bits) const {
    Big r;
    r.limbs_.assign(static_cast<std::size_t>(bits / 32), 0);
    std::uint32_t carry = 0;
    const int s = bits % 32;
    for (std::uint32_t limb : limbs_) {
      r.limbs_.push_back(s ? (limb << s) | carry : limb);
      carry = s ? limb >> (32 - s) : 0;
    }
    r.limbs_.push_back(carry);
    r.Trim();
    return r;
  }
  friend int Compare(const Big& a, const Big& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }
  // a - b for a >= b.
  friend Big operator-(const Big& a, const Big& b) {
    Big r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
      std::int64_t d = std::int64_t{r.limbs_[i]} - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
      borrow = d < 0;
      r.limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    r.Trim();
    return r;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// Whether x (positive, normal) is the extended number nearest to the integer t, ties to
// an even significand.
bool IsNearest(long double x, const Big& t) {
  int e = 0;
  const long double f = std::frexp(x, &e);
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
  const int s = e - 64;             // x = m * 2^s, one unit in the last place is 2^s
  const int c = s < 1 ? 1 - s : 0;  // scale everything so that half a unit is whole
  const Big xs = Big(m) << (s + c);
  const Big ts = t << c;
  const bool above = Compare(xs, ts) > 0;
  const Big twice_error = (above ? xs - ts : ts - xs) << 1;
  // Just above a power of two the next smaller number is only half a unit away.
  const int unit_bits = (above && m == std::uint64_t{1} << 63) ? s + c - 1 : s + c;
  const int cmp = Compare(twice_error, Big(1) << unit_bits);
  return cmp < 0 || (cmp == 0 && m % 2 == 0);
}

std::string Message(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }

void ExpectRefused(const std::string& text, char symbol) {
  EXPECT_THROWS_MESSAGE(base::EConvertError, ParseNumber(text, symbol), Message(text))
      << "with symbol " << Quoted(symbol);
}

// The scan over every power of ten in range: the power is the nearest extended number,
// found by exact integer arithmetic, and the digits meet it in one rounded operation.
TEST(ParseNumberScale, EveryPowerOfTenIsNearestAndAppliedInOneOperation) {
  constexpr long double kDigits = 12345678901234567890.0L;  // exact in 64 bits
  Big ten_to_n(1);
  for (int n = 0; n <= 4932; ++n) {
    if (n > 0) ten_to_n *= 10;
    const std::string exp = std::to_string(n);
    const long double p = ParseNumber("1E" + exp, ',');
    ASSERT_TRUE(IsNearest(p, ten_to_n)) << "10^" << n;
    ASSERT_EQ(ParseNumber("1E-" + exp, ','), 1.0L / p) << "10^-" << n;
    ASSERT_EQ(ParseNumber("12345678901234567890E-" + exp, ','), kDigits / p) << n;
    const std::string big = "12345678901234567890E" + exp;
    if (std::isinf(kDigits * p)) {
      ExpectRefused(big, ',');
    } else {
      ASSERT_EQ(ParseNumber(big, ','), kDigits * p) << n;
    }
  }
}

TEST(ParseNumberScale, FractionDigitsLowerTheScale) {
  EXPECT_EQ(ParseNumber("1,5E10", ','), 15.0L * 1e9L);
  EXPECT_EQ(ParseNumber("0,1", ','), 1.0L / 10.0L);
  EXPECT_EQ(ParseNumber("0,333333333333333333", ','), 333333333333333333.0L / 1e18L);
  // 4001 fraction digits, far past the exponent's cut-off, count in full.
  EXPECT_EQ(ParseNumber("0," + std::string(4000, '0') + "1E3990", ','), 1.0L / 1e11L);
  EXPECT_EQ(ParseNumber("0," + std::string(6000, '0') + "1", ','), 0.0L);
}

TEST(ParseNumberDigits, AreRoundedAfterEveryStep) {
  // After 20 digits the run is 2^64 + 1, rounded to 2^64; times ten is exact. Rounding
  // the whole number once would give 184467440737095516176 instead.
  EXPECT_EQ(ParseNumber("184467440737095516170", ','), std::ldexp(5.0L, 65));
}

TEST(ParseNumberDigits, OverflowRefusesEvenWhenTheScaleWouldBringThemBack) {
  EXPECT_TRUE(std::isfinite(ParseNumber("1" + std::string(4932, '0'), ',')));
  ExpectRefused("1" + std::string(4933, '0'), ',');
  ExpectRefused("1" + std::string(4933, '0') + "E-4933", ',');
  ExpectRefused("0," + std::string(4933, '9'), ',');
}

struct ParseCase {
  char symbol;
  const char* text;
  long double value;
  friend std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << Quoted(c.text) << " with symbol " << Quoted(c.symbol);
  }
  friend std::string CaseName(const ParseCase& c) { return Words(c.text) + "_with_" + Word(c.symbol); }
};

class ParseAccepted : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepted, Value) {
  const ParseCase c = GetParam();
  const long double v = ParseNumber(c.text, c.symbol);
  EXPECT_EQ(v, c.value);
  EXPECT_EQ(std::signbit(v), std::signbit(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Form, ParseAccepted,
    ::testing::Values(
        ParseCase{',', "  -12,5  ", -12.5L}, ParseCase{',', "+,5", 0.5L}, ParseCase{',', ",", 0.0L},
        ParseCase{',', "-,", -0.0L}, ParseCase{',', "-0", -0.0L}, ParseCase{',', "5,", 5.0L},
        ParseCase{',', "00012,500", 12.5L}, ParseCase{'.', "1.25", 1.25L},
        // Exponent: letter alone, sign alone, both letters; zeros keep the running value low.
        ParseCase{',', "1E", 1.0L}, ParseCase{',', "1e-", 1.0L}, ParseCase{',', "1E+", 1.0L},
        ParseCase{',', "1e3", 1000.0L}, ParseCase{',', "2,5E-3 ", 25.0L / 1e4L},
        ParseCase{',', "1E00000000000000000000005", 1e5L}, ParseCase{',', "1E-0002", 1.0L / 100},
        // Extended range and beyond.
        ParseCase{',', "0E4932", 0.0L}, ParseCase{',', "1E-4933", 0.0L}, ParseCase{',', "1E-4950", 0.0L},
        ParseCase{',', "-1E-4999", -0.0L},
        // The symbol is tested before the exponent letter.
        ParseCase{'e', "1e5", 1.5L}, ParseCase{'e', "1e5e2", 150.0L}, ParseCase{'e', "1e5e", 1.5L},
        ParseCase{'e', "1E5", 1e5L}, ParseCase{'e', "e5", 0.5L}, ParseCase{'E', "1E5", 1.5L},
        ParseCase{'E', "1e5", 1e5L},
        // A blank as symbol.
        ParseCase{' ', "1 25", 1.25L}, ParseCase{' ', "  1 25  ", 1.25L}, ParseCase{' ', "-1 ", -1.0L},
        // A digit as symbol is always taken as a digit first.
        ParseCase{'5', "155", 155.0L}, ParseCase{'7', "1", 1.0L},
        // A sign character as symbol.
        ParseCase{'-', "-1-5", -1.5L}),
    ReadableName{});

struct RefusedCase {
  char symbol;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const RefusedCase& c) {
    return os << Quoted(c.text) << " with symbol " << Quoted(c.symbol);
  }
  friend std::string CaseName(const RefusedCase& c) { return Words(c.text) + "_with_" + Word(c.symbol); }
};

class ParseRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ParseRefused, MessageQuotesTheTextAsGiven) { ExpectRefused(GetParam().text, GetParam().symbol); }

INSTANTIATE_TEST_SUITE_P(
    Form, ParseRefused,
    ::testing::Values(RefusedCase{',', ""}, RefusedCase{',', "   "}, RefusedCase{',', "-"},
                      RefusedCase{',', "+-5"}, RefusedCase{',', "--5"}, RefusedCase{',', "- 5"},
                      RefusedCase{',', "\t5"}, RefusedCase{',', "5\t"},
                      RefusedCase{',',
                                  "\xA0"
                                  "5"},
                      RefusedCase{',', "1,5,5"}, RefusedCase{',', "1.5"}, RefusedCase{',', "1,000,5"},
                      RefusedCase{',', " 1,5x "}, RefusedCase{',', "E5"}, RefusedCase{',', "1E5,"},
                      RefusedCase{',', "1E--5"}, RefusedCase{',', "1 E5"}, RefusedCase{',', "\xE9"},
                      // The exponent's cut-off: taking stops at 500 or more, a digit after it is left.
                      RefusedCase{',', "1E5000"}, RefusedCase{',', "1E-5000"}, RefusedCase{',', "1E50000"},
                      // Overflow of the power of ten or of the product.
                      RefusedCase{',', "1E4933"}, RefusedCase{',', "0E4933"}, RefusedCase{',', "1E4999"},
                      RefusedCase{',', "10E4932"}, RefusedCase{',', "-1E4933"}, RefusedCase{'e', "1e5e2e"},
                      RefusedCase{' ', "1  25"}, RefusedCase{' ', "1 2 5"}, RefusedCase{'5', "1.5"},
                      RefusedCase{'.', "12,5"}),
    ReadableName{});

TEST(ParseNumberRange, EdgesOfTheExtendedRange) {
  EXPECT_EQ(ParseNumber("1E0500", ','), ParseNumber("1E500", ','));
  EXPECT_EQ(ParseNumber("0,1E4933", ','), ParseNumber("1E4932", ','));
  const long double tiny = ParseNumber("1E-4932", ',');
  EXPECT_GT(tiny, 0.0L);
  EXPECT_LT(tiny, LDBL_MIN) << "a denormal, kept rather than flushed";
}

// The shortest text that reads back as the double, e.g. "0.30000000000000004".
std::string Shortest(double value) {
  char buffer[32];
  return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

struct FormatCase {
  double value;
  char symbol;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << Shortest(c.value) << " with symbol " << Quoted(c.symbol) << ", expected " << Quoted(c.text);
  }
  // By the value, not the expected text: several values print alike.
  friend std::string CaseName(const FormatCase& c) {
    return Words(Shortest(c.value)) + "_with_" + Word(c.symbol);
  }
};

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, Text) {
  const FormatCase c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, c.symbol), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Format,
    ::testing::Values(
        FormatCase{0.0, ',', "0"}, FormatCase{-0.0, ',', "0"}, FormatCase{2.5, ',', "2,5"},
        FormatCase{-2.5, ',', "-2,5"}, FormatCase{100.0, ',', "100"}, FormatCase{0.1 + 0.2, ',', "0,3"},
        // E = 15 and 16.
        FormatCase{123456789012345.0, ',', "123456789012345"},
        FormatCase{-999999999999999.0, ',', "-999999999999999"},
        FormatCase{1234567890123456.0, ',', "1,23456789012346E15"}, FormatCase{1e15, ',', "1E15"},
        // E = -3 and -4.
        FormatCase{0.000123, ',', "0,000123"}, FormatCase{0.0001, ',', "0,0001"},
        FormatCase{0.0000123, ',', "1,23E-5"}, FormatCase{0.00001, ',', "1E-5"}, FormatCase{0.5, ',', "0,5"},
        // Half up on the 16th digit, also where ties-to-even would go down.
        FormatCase{123456789012344.5, ',', "123456789012345"},
        FormatCase{1234567890123445.0, ',', "1,23456789012345E15"},
        FormatCase{1234567890123444.0, ',', "1,23456789012344E15"},
        // The 16th digit is judged on 18 rounded digits: 2.42107249376944499985... has
        // 2.42107249376944500 and so rounds up.
        FormatCase{2.421072493769445, ',', "2,42107249376945"},
        // ... while 7.11756230518252497319... has 7.11756230518252497 and rounds down
        // (17 digits would have made it 7.1175623051825250 and rounded up).
        FormatCase{7.117562305182525, ',', "7,11756230518252"},
        // All nines carry into a single 1 and a larger exponent.
        FormatCase{999999999999999.5, ',', "1E15"}, FormatCase{9999999999999996.0, ',', "1E16"},
        FormatCase{0.9999999999999999, ',', "1"}, FormatCase{-std::nextafter(0.001, 0.0), ',', "-0,001"},
        // Range of the double.
        FormatCase{1e100, ',', "1E100"}, FormatCase{1.5e-100, ',', "1,5E-100"},
        FormatCase{DBL_MAX, ',', "1,79769313486232E308"},
        FormatCase{4.9406564584124654e-324, ',', "4,94065645841247E-324"},
        // The symbol is written as it is.
        FormatCase{2.5, '.', "2.5"}, FormatCase{2.5, ' ', "2 5"}, FormatCase{2.5, 'e', "2e5"},
        FormatCase{2.5, '7', "275"}, FormatCase{1.5e20, ' ', "1 5E20"}, FormatCase{0.005, '.', "0.005"}),
    ReadableName{});

}  // namespace
