// SPDX-License-Identifier: MIT
// Character classes of the program's 8-bit texts that hold whatever the code page or the
// locale: the ASCII digits are the only digits the program knows.
#pragma once

namespace base {

// '0' to '9', for a char or for an int holding one (a negative char included).
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace base
