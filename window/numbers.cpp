/*
 * The forms without a separator pass on DecSymbol as it stands at each call, so a changed setting
 * applies at once.
 */
#include "window/numbers.h"

#include <stdexcept>

#include "settings/dec_symbol.h"

long double ParseNumber(const std::string& text) { return ParseNumber(text, DecSymbol); }
std::string FormatNumber(double value) { return FormatNumber(value, DecSymbol); }

long double ParseNumber(const std::string&, char) { throw std::logic_error("not built yet"); }
std::string FormatNumber(double, char) { throw std::logic_error("not built yet"); }
