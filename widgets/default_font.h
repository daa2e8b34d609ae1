// SPDX-License-Identifier: MIT
// Qt's default font, set aside for a while.
#pragma once

#include <QFont>

namespace widgets {

// While it lives, Qt's default font is `font`; afterwards it is what it was.
//
// A new edit box lays its still empty text out once in the default font before it takes
// its own, and that loads the default font's file even when no box ever shows it. A
// window whose boxes show a font of its own builds them inside this scope with that font,
// and the default font (which message boxes, tooltips and menus show) loads only when
// something shows it.
class ScopedDefaultFont {
 public:
  explicit ScopedDefaultFont(const QFont& font);
  ~ScopedDefaultFont();
  ScopedDefaultFont(const ScopedDefaultFont&) = delete;
  ScopedDefaultFont& operator=(const ScopedDefaultFont&) = delete;

 private:
  QFont saved_;
};

}  // namespace widgets
