// The system's regional settings, the machinery under the program's own setting
// (settings/): the thread locale, the user's default and the locale's decimal symbol
// (nls.h); the default's sources: the desktop's formats setting (desktop_formats.h, over
// gnome_region.h and kde_formats.h), the user's locale.conf and the settings files they are
// read from (settings_file.h); the desktop's colour scheme (desktop_colours.h, over
// gnome_colours.h and kdeglobals); and the broadcast of a change (settings_watch.h, over
// Qt's event loop, a library of its own).
#pragma once

#include "regional/desktop_formats.h"
#include "regional/nls.h"
