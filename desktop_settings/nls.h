// SPDX-License-Identifier: MIT
// National language support: which locale is in force and what its decimal symbol is.
//
// A locale is named as glibc names it ("de_DE.UTF-8", "C"). None of these queries goes
// through the process-wide C locale, which Qt changes at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace desktop_settings {

using LocaleId = std::string;

// The user's current regional setting, read afresh on every call, from the first of these
// that names a locale for numbers: the desktop's own formats setting (GNOME's region, KDE
// Plasma's formats: desktop_formats.h), LC_NUMERIC else LANG of the user's locale.conf, and
// the environment's locale. A source that is missing or broken is passed over silently.
LocaleId UserDefaultLocale();

// Path of the user's locale.conf as UserDefaultLocale() reads it.
std::string UserLocaleConfPath();

// The locale of the user-interface thread. It starts as the environment's locale.
LocaleId GetThreadLocale();
// Makes `locale` the thread's locale; never fails.
void SetThreadLocale(LocaleId locale) noexcept;

// The decimal symbol of a locale as Windows-1252 text (empty when the locale's decimal
// point is empty). Nothing when the locale is unknown or its decimal symbol holds a
// character that Windows-1252 lacks.
std::optional<std::string> LocaleDecimalText(const LocaleId& locale);

// The lowest seam of LocaleDecimalText: the decimal point's bytes as the locale's codeset
// writes them, converted to Windows-1252; nothing when the conversion is impossible.
std::optional<std::string> DecimalTextToCp1252(std::string_view bytes, const char* codeset);

}  // namespace desktop_settings
