// SPDX-License-Identifier: MIT
// The sum's two number conversions.
//
// Why the power of ten is built by hand: a text's value is its digits N times 10^k in one
// rounded extended-precision operation, so the power of ten itself must be the extended
// number nearest to 10^|k|. powl is not: it misses by one unit in the last place for
// hundreds of exponents, and multiplying by ten in a loop gathers one rounding per step.
// The powers are therefore derived exactly, once, from 5^n held as a big integer: since
// 10^n = 5^n * 2^n, rounding 5^n to 64 significant bits (to nearest, ties to even) rounds
// 10^n. The table is built at first use and kept for the life of the process.
#include "numbers/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/ascii.h"
#include "base/exceptions.h"

using base::IsDigit;

static_assert(LDBL_MANT_DIG == 64,
              "the number conversions need long double to be the 80-bit extended format "
              "(64-bit significand), as on x86-64 Linux");

namespace {

// Largest n for which 10^n is finite in extended precision (10^4932 < LDBL_MAX < 10^4933).
constexpr int kMaxPow10 = LDBL_MAX_10_EXP;

// Exponent digits are taken until the running value reaches this.
constexpr int kExponentCutOff = 500;

// From this scale down the value is zero whatever the digits.
constexpr std::int64_t kZeroScale = -5120;

using Powers = std::array<long double, kMaxPow10 + 1>;

// 10^n rounded to the nearest extended number, for n = 0 ... kMaxPow10.
Powers BuildPowersOfTen() {
  Powers powers{};
  std::vector<std::uint32_t> five_pow{1};  // 5^n, least significant limb first
  for (int n = 0; n <= kMaxPow10; ++n) {
    if (n > 0) {
      std::uint64_t carry = 0;
      for (std::uint32_t& limb : five_pow) {
        const std::uint64_t product = std::uint64_t{limb} * 5 + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
      }
      if (carry != 0) five_pow.push_back(static_cast<std::uint32_t>(carry));
    }
    const auto bit = [&](std::int64_t i) {
      return (five_pow[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u;
    };
    const std::int64_t bits =
        static_cast<std::int64_t>(five_pow.size()) * 32 - std::countl_zero(five_pow.back());
    // The leading (at most) 64 bits of 5^n; `shift` bits fall below them.
    const std::int64_t shift = bits > 64 ? bits - 64 : 0;
    std::uint64_t mantissa = 0;
    for (std::int64_t i = bits - 1; i >= shift; --i) mantissa = (mantissa << 1) | bit(i);
    int exponent = static_cast<int>(shift) + n;
    if (shift > 0 && bit(shift - 1)) {
      bool below_half = false;  // any set bit under the half bit
      for (std::int64_t i = 0; i < shift - 1 && !below_half; ++i) below_half = bit(i) != 0;
      if (below_half || (mantissa & 1u)) {
        if (++mantissa == 0) {  // carried out of 64 bits: the next power of two
          mantissa = std::uint64_t{1} << 63;
          ++exponent;
        }
      }
    }
    // A 64-bit integer converts to extended precision exactly.
    powers[static_cast<std::size_t>(n)] = std::ldexp(static_cast<long double>(mantissa), exponent);
  }
  return powers;
}

long double PowerOfTen(std::int64_t n) {
  static const Powers powers = BuildPowersOfTen();
  return powers[static_cast<std::size_t>(n)];
}

}  // namespace

long double ParseNumber(const std::string& text, char dec_symbol) {
  const auto refused = [&text] {
    return base::EConvertError("'" + text + "' is not a valid floating point value");
  };
  const std::size_t size = text.size();
  std::size_t i = 0;
  // The character at position i as 0 ... 255, or -1 past the end (so that a symbol of
  // code 0 is only ever matched by a real byte).
  const auto at = [&](std::size_t j) {
    return j < size ? static_cast<int>(static_cast<unsigned char>(text[j])) : -1;
  };
  const int symbol = static_cast<unsigned char>(dec_symbol);

  while (at(i) == ' ') ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';

  // All digits, integer and fraction alike, go into one number rounded at every step.
  long double digits = 0;
  bool mantissa_seen = false;
  while (IsDigit(at(i))) {
    digits = digits * 10;
    digits = digits + (text[i++] - '0');
    mantissa_seen = true;
  }
  std::int64_t fraction_digits = 0;
  // The symbol is looked for before the exponent letter: with the symbol "e", "1e5" is 1.5.
  if (at(i) == symbol) {
    ++i;
    mantissa_seen = true;
    while (IsDigit(at(i))) {
      digits = digits * 10;
      digits = digits + (text[i++] - '0');
      ++fraction_digits;
    }
  }
  if (!mantissa_seen) throw refused();

  std::int64_t exponent = 0;
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    bool exponent_negative = false;
    if (at(i) == '+' || at(i) == '-') exponent_negative = text[i++] == '-';
    // Taking stops at the digit that reaches the cut-off; a digit after it is left over.
    while (IsDigit(at(i)) && exponent < kExponentCutOff) exponent = exponent * 10 + (text[i++] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  while (at(i) == ' ') ++i;
  if (i != size) throw refused();

  if (std::isinf(digits)) throw refused();
  const std::int64_t scale = exponent - fraction_digits;
  long double value;
  if (scale >= 0) {
    if (scale > kMaxPow10) throw refused();  // the power of ten itself overflows
    value = digits * PowerOfTen(scale);
    if (std::isinf(value)) throw refused();
  } else if (scale <= kZeroScale || -scale > kMaxPow10) {
    // Dividing by a power of ten beyond the extended range leaves nothing.
    value = 0;
  } else {
    value = digits / PowerOfTen(-scale);  // underflow quietly gives a denormal or zero
  }
  return negative ? -value : value;
}

std::string FormatNumber(double value, char dec_symbol) {
  assert(std::isfinite(value));
  if (value == 0) return "0";

  // 18 significant digits, correctly rounded and independent of the process locale:
  // "d.ddddddddddddddddde[+-]x". Kept in fixed buffers: this runs once per sum, but no
  // allocation is needed before the result itself.
  char buffer[48];
  const auto printed =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17);
  const char* const e = std::find(buffer, printed.ptr, 'e');
  char all_digits[18];
  all_digits[0] = buffer[0];
  std::copy(static_cast<const char*>(buffer) + 2, e, all_digits + 1);
  const char* exponent_start = e + 1;
  if (*exponent_start == '+') ++exponent_start;
  int exponent = 0;
  std::from_chars(exponent_start, printed.ptr, exponent);
  // The magnitude is 0.d1d2... times 10^E.
  int E = exponent + 1;

  // Keep 15 digits, rounding half up on the 16th.
  std::string digits(all_digits, 15);
  if (all_digits[15] >= '5') {
    int j = 14;
    while (j >= 0 && digits[static_cast<std::size_t>(j)] == '9') digits[static_cast<std::size_t>(j--)] = '0';
    if (j >= 0) {
      ++digits[static_cast<std::size_t>(j)];
    } else {
      digits.assign(1, '1');
      ++E;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());

  std::string out = value < 0 ? "-" : "";
  if (E > 15 || E < -3) {
    out += digits[0];
    if (n > 1) {
      out += dec_symbol;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(E - 1);  // "-" only when negative, no leading zeros
  } else if (E <= 0) {
    out += '0';
    out += dec_symbol;
    out.append(static_cast<std::size_t>(-E), '0');
    out += digits;
  } else {
    if (n <= E) {
      out += digits;
      out.append(static_cast<std::size_t>(E - n), '0');
    } else {
      out.append(digits, 0, static_cast<std::size_t>(E));
      out += dec_symbol;
      out.append(digits, static_cast<std::size_t>(E));
    }
  }
  return out;
}
