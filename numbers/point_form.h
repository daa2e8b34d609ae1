// The number entry's two rules under the decimal symbol that the caller passes in: which
// typed characters get into the box, and the rewrite of an entry as a text with exactly one
// point.
#pragma once

#include <string>

// Whether the key filter lets the typed character into a box that holds `text`: digits,
// the minus sign, backspace (8) and one occurrence of the decimal symbol.
bool KeyAdmitted(char key, const std::string& text, char dec_symbol);

// The entry in point form: only minus signs, digits and one point, which stands where the
// entry's last decimal symbol (or point) stood; ".0" is appended when there was none.
std::string ToPointForm(const std::string& entry, char dec_symbol);
