// SPDX-License-Identifier: MIT
// The number entry's two rules under the decimal symbol that the caller passes in: which
// typed characters get into the box, and the rewrite of an entry as a text with exactly one
// point.
#pragma once

#include <string>

// Whether the key filter lets the typed character into a box that holds `text`: digits,
// the minus sign, backspace (8) and one occurrence of the decimal symbol.
bool KeyAdmitted(char key, const std::string& text, char dec_symbol);

// Whether a text that arrives in one piece (a paste, a drop, a screen reader's write) in
// place of `replaced` gets into a box that holds head + replaced + tail: exactly when typing
// it character by character at that place would pass KeyAdmitted at every character, the
// first seeing the whole box and each later one the box as the earlier ones left it. A
// backspace refuses it, since typed it would delete. One pass over the texts.
bool InsertionAdmitted(const std::string& head, const std::string& replaced, const std::string& tail,
                       const std::string& inserted, char dec_symbol);

// The entry in point form: only minus signs, digits and one point, which stands where the
// entry's last decimal symbol (or point) stood; ".0" is appended when there was none.
std::string ToPointForm(const std::string& entry, char dec_symbol);
