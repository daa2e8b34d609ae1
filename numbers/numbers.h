// SPDX-License-Identifier: MIT
// The two number conversions of the sum, both under the decimal symbol that the caller
// passes in.
#pragma once

#include <string>

// Text to number in 80-bit extended precision. Accepts: blanks (code 32), at most one
// sign, digits, optionally the decimal symbol and digits, optionally an exponent, blanks.
// Throws base::EConvertError "'<text>' is not a valid floating point value".
long double ParseNumber(const std::string& text, char dec_symbol);

// A finite double in the general format with 15 significant digits and the decimal symbol
// as decimal mark. Never fails.
std::string FormatNumber(double value, char dec_symbol);
