// SPDX-License-Identifier: MIT
// Readable names and printouts for table cases, so that a failing case says which input
// broke: the test name spells the input in words, the failure message quotes it.
//
// A case type gets both from two friends of its own, `CaseName(case)` for the name and
// `operator<<` for the printout, and its table is instantiated with `ReadableName{}` as
// the name generator.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace case_name {

// One byte as a name fragment: a letter or digit as it is, anything else as a word.
inline std::string Word(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return {c};
  switch (c) {
    case ' ':
      return "Blank";
    case ',':
      return "Comma";
    case '.':
      return "Point";
    case '-':
      return "Minus";
    case '+':
      return "Plus";
    case '\b':
      return "Backspace";
    case '\t':
      return "Tab";
    case '\r':
      return "Return";
    default:
      break;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "Byte%02X", u);
  return hex;
}

// A text as a name fragment: runs of letters and digits as they are, every other byte as
// its word, the parts joined by underscores ("-12,5" gives "Minus_12_Comma_5").
inline std::string Words(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string out;
  bool in_run = false;  // the last part was a letter or digit
  for (char c : text) {
    const std::string word = Word(c);
    const bool plain = word.size() == 1;
    if (!out.empty() && !(plain && in_run)) out += '_';
    out += word;
    in_run = plain;
  }
  return out;
}

// A text between quotes as a C literal: every byte outside printable ASCII as an escape,
// and the literal split where a hex escape is followed by a hex digit ("\xA0" "5").
inline std::string Quoted(std::string_view text, char quote = '"') {
  std::string out(1, quote);
  bool after_hex = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (after_hex && std::isxdigit(u)) out += std::string{quote, ' ', quote};
    after_hex = false;
    if (c == '\\' || c == quote) {
      out += {'\\', c};
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\b') {
      out += "\\b";
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      out += escape;
      after_hex = true;
    }
  }
  return out + quote;
}

inline std::string Quoted(char c) { return Quoted(std::string_view(&c, 1), '\''); }

}  // namespace case_name

// Name generator for INSTANTIATE_TEST_SUITE_P whose cases carry their own `name`.
struct NameField {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

// Name generator for INSTANTIATE_TEST_SUITE_P: each case is named by its CaseName.
struct ReadableName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param);
  }
};
