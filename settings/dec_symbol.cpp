// SPDX-License-Identifier: MIT
#include "settings/dec_symbol.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The rule of LocaleDecSymbol on a decimal text already known (nothing: the query failed).
char DecSymbolFromText(const std::optional<std::string>& decimal_text) {
  // The regional setting is taken only when it is exactly one character (an empty one
  // counts as the character with code 0): anything longer, or a failed query, is the point.
  if (!decimal_text) return '.';
  if (decimal_text->empty()) return '\0';
  if (decimal_text->size() == 1) return (*decimal_text)[0];
  return '.';
}

}  // namespace

char LocaleDecSymbol(const desktop_settings::LocaleId& locale) {
  return DecSymbolFromText(desktop_settings::LocaleDecimalText(locale));
}

// The start-up load: the thread's locale as the environment sets it, without setting it first.
char DecSymbol = LocaleDecSymbol(desktop_settings::GetThreadLocale());

void RefreshDecSymbol() {
  // Everything that can fail comes before the first change: a failed refresh changes nothing.
  desktop_settings::LocaleId user_default = desktop_settings::UserDefaultLocale();
  const char symbol = LocaleDecSymbol(user_default);
  desktop_settings::SetThreadLocale(std::move(user_default));
  DecSymbol = symbol;
}
