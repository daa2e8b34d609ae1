#include "numbers/point_form.h"

#include "base/ascii.h"

using platform::IsDigit;

bool KeyAdmitted(char key, const std::string& text, char dec_symbol) {
  const bool in_set = key == '\b' || key == '-' || IsDigit(key) || key == dec_symbol;
  if (!in_set) return false;
  // Only one decimal symbol, wherever the caret stands and whatever is selected.
  if (key == dec_symbol && text.find(dec_symbol) != std::string::npos) return false;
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
