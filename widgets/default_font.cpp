// SPDX-License-Identifier: MIT
#include "widgets/default_font.h"

#include <QGuiApplication>

namespace widgets {

// Qt's application-wide default only: QApplication::setFont would also send a font change to
// every widget and drop the fonts that the desktop's theme gives menus, tooltips and
// message boxes of their own. Once put back, the font counts for Qt as chosen by
// the program, so a theme change announced later no longer replaces it by itself; KDE,
// the desktop that changes fonts while programs run, sets the new one explicitly.
ScopedDefaultFont::ScopedDefaultFont(const QFont& font) : saved_(QGuiApplication::font()) {
  QGuiApplication::setFont(font);
}

ScopedDefaultFont::~ScopedDefaultFont() { QGuiApplication::setFont(saved_); }

}  // namespace widgets
