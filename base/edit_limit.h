// SPDX-License-Identifier: MIT
// The longest text an edit box holds, in characters.
//
// A box lays out and shapes its whole text again on every repaint, so its cost grows with
// the text: measured on an X server (bench/edit_bound_bench), 128 Ki characters take some
// 70 ms a keystroke and 256 Ki over 100 ms, with memory growing alike. The bound keeps every
// box answering at once and small, and is still far longer than any number the program can
// add (about five thousand digits). It is Qt's own default for a line edit, and the
// classic limit of a single-line edit box. Every road into a box respects it: the program's
// own writes, typing, paste and drop, and Read Back, which refuses a longer field.
//
// The entry box holds one character less. Save writes the entry as "E , E", so each field
// that Read Back takes from it is the entry with one blank: one character longer than the
// entry. With the entry one short of the boxes' bound, every file that Save writes reads
// back whole, and the file stays as it always was.
#pragma once

#include <cstddef>

namespace base {

inline constexpr std::size_t kEditMaxLength = 32767;
inline constexpr std::size_t kEntryMaxLength = kEditMaxLength - 1;

}  // namespace base
