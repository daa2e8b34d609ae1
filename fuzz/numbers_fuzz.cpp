// SPDX-License-Identifier: MIT
// Fuzzes the sum's two number conversions.
//
// Input: the first byte is the decimal symbol; the rest is two texts separated by the first
// LF. Each text goes through ParseNumber, which may only refuse it with EConvertError. When
// both parse, their sum is formatted as ADD does it, and so is the double that the first
// eight bytes of the rest spell. A formatted number holds only digits, a leading minus, the
// symbol and an exponent, and - wherever the symbol cannot be mistaken for another part of
// a number - parses back to within the 15 digits it was written with.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/exceptions.h"
#include "numbers/numbers.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text, char symbol) {
  std::fprintf(stderr, "%s: symbol 0x%02x, text '%s'\n", what,
               static_cast<unsigned>(static_cast<unsigned char>(symbol)), text.c_str());
  std::abort();
}

bool Parses(const std::string& text, char symbol, long double& value) {
  try {
    value = ParseNumber(text, symbol);
  } catch (const base::EConvertError&) {
    return false;
  }
  if (std::isnan(value) || std::isinf(value)) Fail("ParseNumber gave no finite value", text, symbol);
  return true;
}

// Symbols that the parser would read as a digit, a sign, a blank or the exponent letter:
// a formatted number need not read back under them.
bool Ambiguous(char symbol) {
  return (symbol >= '0' && symbol <= '9') || symbol == '+' || symbol == '-' || symbol == ' ' ||
         symbol == 'E' || symbol == 'e';
}

void CheckFormatted(double value, char symbol) {
  const std::string text = FormatNumber(value, symbol);
  if (text.empty()) Fail("FormatNumber gave nothing", text, symbol);
  if (Ambiguous(symbol)) {
    for (const char c : text)
      if (!(c >= '0' && c <= '9') && c != '-' && c != 'E' && c != symbol)
        Fail("FormatNumber wrote an unexpected character", text, symbol);
    return;
  }
  // [-]digits[<symbol>digits][E[-]digits]
  std::size_t i = text[0] == '-' ? 1 : 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  bool well_formed = digits();
  if (well_formed && i < text.size() && text[i] == symbol) {
    ++i;
    well_formed = digits();
  }
  if (well_formed && i < text.size() && text[i] == 'E') {
    ++i;
    if (i < text.size() && text[i] == '-') ++i;
    well_formed = digits();
  }
  if (!well_formed || i != text.size()) Fail("FormatNumber wrote no well-formed number", text, symbol);

  long double back = 0;
  if (!Parses(text, symbol, back)) Fail("a formatted number does not parse back", text, symbol);
  // Rounding to 15 significant digits moves the value by at most half a unit of the 15th
  // digit, 5e-15 of it; the 18-digit intermediate adds at most 5e-18.
  const long double exact = value;
  if (std::fabs(back - exact) > std::fabs(exact) * 5.01e-15L)
    Fail("a formatted number reads back as another value", text, symbol);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char symbol = static_cast<char>(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto split = rest.find('\n');
  const std::string first(rest.substr(0, split));
  const std::string second(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));

  long double a = 0;
  long double b = 0;
  const bool first_parses = Parses(first, symbol, a);
  const bool second_parses = Parses(second, symbol, b);
  if (first_parses && second_parses) {
    const double sum = static_cast<double>(a + b);
    if (std::isfinite(sum)) CheckFormatted(sum, symbol);
  }

  if (rest.size() >= sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, rest.data(), sizeof raw);
    if (std::isfinite(raw)) CheckFormatted(raw, symbol);
  }
  return 0;
}
