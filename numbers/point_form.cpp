// SPDX-License-Identifier: MIT
#include "numbers/point_form.h"

#include "base/ascii.h"

using base::IsDigit;

namespace {

// The key filter's rule, told only whether the box already holds the decimal symbol.
bool Admitted(char key, bool text_has_symbol, char dec_symbol) {
  const bool in_set = key == '\b' || key == '-' || IsDigit(key) || key == dec_symbol;
  if (!in_set) return false;
  // Only one decimal symbol, wherever the caret stands and whatever is selected.
  return !(key == dec_symbol && text_has_symbol);
}

bool Holds(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

bool KeyAdmitted(char key, const std::string& text, char dec_symbol) {
  return Admitted(key, Holds(text, dec_symbol), dec_symbol);
}

bool InsertionAdmitted(const std::string& head, const std::string& replaced, const std::string& tail,
                       const std::string& inserted, char dec_symbol) {
  // The first character is typed over the replaced part, which is still in the box; each
  // later one into head + the characters before it + tail.
  bool has_symbol = Holds(head, dec_symbol) || Holds(tail, dec_symbol);
  bool first = true;
  for (const char key : inserted) {
    const bool box_has_symbol = has_symbol || (first && Holds(replaced, dec_symbol));
    if (!Admitted(key, box_has_symbol, dec_symbol) || key == '\b') return false;
    has_symbol = has_symbol || key == dec_symbol;
    first = false;
  }
  return true;
}

std::string ToPointForm(const std::string& entry, char dec_symbol) {
  std::string kept;
  for (char c : entry)
    if (c == '-' || c == '.' || IsDigit(c) || c == dec_symbol) kept.push_back(c == dec_symbol ? '.' : c);
  const auto last_point = kept.rfind('.');
  if (last_point == std::string::npos) return kept + ".0";
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i] != '.' || i == last_point) out.push_back(kept[i]);
  return out;
}
