// SPDX-License-Identifier: MIT
// The current decimal symbol of the running program.
//
// DecSymbol is one Windows-1252 character shared by the whole program. It is loaded from
// the regional settings before the application object and the main window exist, can be
// replaced by the user's selection in the window, and is put back to the regional setting
// by RefreshDecSymbol whenever the system announces a change of its settings. Nothing of
// it is saved: every start takes the regional setting afresh.
#pragma once

#include "desktop_settings/nls.h"

// The one current decimal symbol. Any of the 256 codes can be held.
extern char DecSymbol;

// The locale's decimal symbol when it is exactly one character, else the point.
// An empty decimal symbol gives the character with code 0. Never fails.
char LocaleDecSymbol(const desktop_settings::LocaleId& locale);

// Puts the user's current regional setting in force again: the symbol of the locale that
// desktop_settings::UserDefaultLocale() names (the desktop's formats setting, else locale.conf,
// else the environment). Changes DecSymbol only, never the window; one that fails changes
// nothing. Runs once for every settings-change notification, never inside a handler.
void RefreshDecSymbol();
