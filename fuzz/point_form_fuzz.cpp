// SPDX-License-Identifier: MIT
// Fuzzes the entry's key filter and its conversion to point form.
//
// Input: the first byte is the decimal symbol; when the second has its high bit set, its
// low seven bits say how many of the following bytes are pasted text that bypasses the
// filter (as a paste through the context menu does); the rest are typed keys, backspace (8) deleting the last
// character. The box never holds the symbol twice from typing, and the point form of any text holds only
// digits and minus signs around exactly one point; where the symbol is no digit nor minus sign, those digits
// and minus signs are the text's own, in order (and the "0" of an appended ".0").
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "numbers/point_form.h"

namespace {

using base::IsDigit;

[[noreturn]] void Fail(const char* what, const std::string& text, char symbol) {
  std::fprintf(stderr, "%s: symbol 0x%02x, text '%s'\n", what,
               static_cast<unsigned>(static_cast<unsigned char>(symbol)), text.c_str());
  std::abort();
}

void CheckPointForm(const std::string& entry, char symbol) {
  const std::string out = ToPointForm(entry, symbol);
  std::size_t points = 0;
  std::string kept;
  for (const char c : out) {
    if (c == '.') {
      ++points;
    } else if (IsDigit(c) || c == '-') {
      kept.push_back(c);
    } else {
      Fail("the point form holds a character other than digits, minus and the point", entry, symbol);
    }
  }
  if (points != 1) Fail("the point form does not hold exactly one point", entry, symbol);
  if (IsDigit(symbol) || symbol == '-') return;
  std::string expected;
  for (const char c : entry)
    if (IsDigit(c) || c == '-') expected.push_back(c);
  // Without a point or symbol the conversion appends ".0".
  if (entry.find('.') == std::string::npos && entry.find(symbol) == std::string::npos)
    expected.push_back('0');
  if (kept != expected) Fail("the point form lost, added or moved digits or minus signs", entry, symbol);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char symbol = static_cast<char>(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t pasted = (data[1] & 0x80) ? std::min<std::size_t>(data[1] & 0x7f, rest.size()) : 0;

  std::string box(rest.substr(0, pasted));
  CheckPointForm(box, symbol);

  for (const char key : rest.substr(pasted)) {
    if (!KeyAdmitted(key, box, symbol)) continue;
    if (key == '\b') {
      if (!box.empty()) box.pop_back();
    } else {
      box.push_back(key);
    }
  }
  if (pasted == 0 && symbol != '\b') {
    std::size_t count = 0;
    for (const char c : box) count += c == symbol;
    if (count > 1) Fail("the key filter let the decimal symbol in twice", box, symbol);
    for (const char c : box)
      if (!IsDigit(c) && c != '-' && c != symbol)
        Fail("the key filter let another character in", box, symbol);
  }
  CheckPointForm(box, symbol);
  return 0;
}
