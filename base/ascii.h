// SPDX-License-Identifier: MIT
// Character classes of the program's 8-bit texts that hold whatever the code page or the
// locale: the ASCII digits are the only digits the program knows, and hexadecimal digits
// are ASCII too.
#pragma once

namespace base {

// '0' to '9', for a char or for an int holding one (a negative char included).
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The value of an ASCII hexadecimal digit ('0' to '9', 'a' to 'f', 'A' to 'F'), or -1 for
// any other character: the escapes of bus addresses (%NN) and of KDE's settings (\xNN).
constexpr int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace base
