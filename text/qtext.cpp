// SPDX-License-Identifier: MIT
#include "text/qtext.h"

#include <QList>

#include "text/codepage.h"

namespace text {

// Converts in both directions one character at a time through the code page functions; each byte
// maps to a single UTF-16 unit.
QString QStringFromCp1252(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text)
    out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

std::string Cp1252FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  // UCS-4 joins surrogate pairs, so a character beyond U+FFFF becomes one "?", not two.
  for (char32_t ch : text.toUcs4()) {
    const auto b = UnicodeToCp1252(ch);
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

}  // namespace text
