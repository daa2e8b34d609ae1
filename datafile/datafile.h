// The point-comma data file "PointCommaTest.TXT" in the current directory: its writer,
// its reader and the request that hands it to the desktop's associated application.
//
// The file's comment lines declare its rule, which holds whatever the regional settings
// say: two numbers, with a point as decimal symbol, separated by a comma.
#pragma once

#include <optional>
#include <string>

namespace datafile {

inline constexpr const char* kFileName = "PointCommaTest.TXT";

// Writes the five comment lines and the data line "<entry> , <entry>", every line ended by
// CR LF. The previous file survives any failure. Throws platform::EFCreateError
// "Cannot create file PointCommaTest.TXT" or platform::EWriteError "Stream write error".
void Save(const std::string& entry);

// The two fields of a data line: before the first comma, and after it.
struct Fields {
  std::string first;
  std::string second;
};

// The fields of the file's last data line; nothing when the file is absent, cannot be
// read, or holds no data line. Never throws.
std::optional<Fields> ReadBack();

// Asks the desktop to open the file with its associated application. The outcome is
// ignored; nothing is ever reported.
void OpenWithShell();

}  // namespace datafile
