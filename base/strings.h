// SPDX-License-Identifier: MIT
// Two chores on the program's 8-bit texts, written once: the trim of blanks at both ends,
// and the walk over the entries of a separated list (PATH, XDG_CURRENT_DESKTOP).
#pragma once

#include <string_view>
#include <vector>

namespace base {

// The blanks that Trim drops: space, tab, CR, LF, vertical tab and form feed (the C
// locale's white space).
constexpr bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// `s` without the blanks at its start and end.
constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The entries of a list separated by `separator`, in order, empty ones included: "a::b"
// has three entries, "" one empty entry, "a:" the entries "a" and "".
inline std::vector<std::string_view> SplitList(std::string_view list, char separator) {
  std::vector<std::string_view> entries;
  for (;;) {
    const auto at = list.find(separator);
    entries.push_back(list.substr(0, at));
    if (at == std::string_view::npos) return entries;
    list.remove_prefix(at + 1);
  }
}

}  // namespace base
