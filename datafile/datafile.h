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
// CR LF. The new content goes to a temporary file beside the old one and replaces it by
// rename only once it is complete and on disk, so the previous file survives any failure;
// the old file's permission bits are kept, and a symbolic link keeps pointing where it did.
// Throws platform::EFCreateError "Cannot create file PointCommaTest.TXT" when the file or its
// temporary neighbour cannot be created or opened for writing (a file or folder that is not
// writable, a folder or other non-regular file of that name, a lock held by another
// process, no current folder), or platform::EWriteError
// "Stream write error" when writing, flushing or renaming fails.
void Save(const std::string& entry);

// The two fields of a data line: before the first comma, and after it.
struct Fields {
  std::string first;
  std::string second;
};

// The fields of the file's last data line; nothing when the file is absent (no regular
// file, or one whose modification time has no MS-DOS date), cannot be opened or locked for
// reading, or holds no data line. The file is read as a stream (see last_data_line.h).
// Never throws.
std::optional<Fields> ReadBack();

// Asks the desktop to open the file with its associated application. The outcome is
// ignored; nothing is ever reported.
void OpenWithShell();

}  // namespace datafile
