// SPDX-License-Identifier: MIT
// The program's one 8-bit code page: Windows-1252.
//
// Every 8-bit text of the program is a std::string of Windows-1252 bytes. The five codes
// that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control
// characters of the same number, so every byte survives a round trip to Unicode and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The Unicode character that a Windows-1252 byte stands for.
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a Unicode character, or nothing when the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char32_t ch);

// Decodes UTF-8 into Unicode characters; nothing when the bytes are not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

}  // namespace text
