// SPDX-License-Identifier: MIT
// The one crossing between the program's 8-bit texts and Qt's Unicode strings.
#pragma once

#include <QString>
#include <string>

namespace text {

// Windows-1252 bytes to a Qt string; every byte has its character.
QString QStringFromCp1252(const std::string& text);

// A Qt string to Windows-1252 bytes; a character the code page lacks becomes "?".
std::string Cp1252FromQString(const QString& text);

}  // namespace text
