// National language support: which locale is in force and what its decimal symbol is.
//
// A locale is named as glibc names it ("de_DE.UTF-8", "C"). None of these queries goes
// through the process-wide C locale, which the toolkit changes at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using LocaleId = std::string;

// An environment variable's value; nothing when it is unset or empty.
std::optional<std::string> NonEmptyEnv(const char* name);

// The locale that the environment names for numbers: the first set and non-empty of
// LC_ALL, LC_NUMERIC and LANG; "C" when none is.
LocaleId EnvironmentLocale();

// The user's current regional setting, read afresh on every call: LC_NUMERIC, else LANG,
// from $XDG_CONFIG_HOME/locale.conf (default ~/.config/locale.conf); when that file is
// absent or names neither, the environment's locale.
LocaleId UserDefaultLocale();

// Path of the user's locale.conf as UserDefaultLocale() reads it.
std::string UserLocaleConfPath();

// The locale of the user-interface thread. It starts as the environment's locale.
LocaleId GetThreadLocale();
// Makes the user's default locale the thread's locale.
void SetThreadLocaleUserDefault();

// The decimal symbol of a locale as Windows-1252 text (empty when the locale's decimal
// point is empty). Nothing when the locale is unknown or its decimal symbol holds a
// character that Windows-1252 lacks.
std::optional<std::string> LocaleDecimalText(const LocaleId& locale);

// The lowest seam of LocaleDecimalText: the decimal point's bytes as the locale's codeset
// writes them, converted to Windows-1252; nothing when the conversion is impossible.
std::optional<std::string> DecimalTextToCp1252(std::string_view bytes, const char* codeset);

}  // namespace platform
