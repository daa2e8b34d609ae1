// SPDX-License-Identifier: MIT
// The point-comma data file "PointCommaTest.TXT" in the current directory: its writer,
// its reader and the request that hands it to the desktop's associated application.
//
// The file's comment lines declare its rule, which holds whatever the regional settings
// say: two numbers, with a point as decimal symbol, separated by a comma.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "datafile/fields.h"

namespace datafile {

inline constexpr const char* kFileName = "PointCommaTest.TXT";

// Writes the five comment lines and the data line "<entry> , <entry>", every line ended by
// CR LF, through safefile::Write (safefile/safefile.h): the file keeps everything but its
// contents, links are followed only where another user cannot have planted them, and a
// lock shuts out other writers and readers while it is written.
// Throws base::EWriteError when the entry holds ';', which would make the data line a
// comment that Read Back never takes (the file stays as it was); otherwise what
// safefile::Write throws: base::EFCreateError "Cannot create file PointCommaTest.TXT" or
// base::EWriteError "Stream write error".
void Save(const std::string& entry);

// The fields of the file's last data line; nothing when the file is absent (no regular
// file, or one whose modification time has no MS-DOS date), cannot be opened or locked for
// reading (a link that Save would not follow included), or holds no data line. The file
// is read as a stream (see last_data_line.h) and memory stays small whatever it holds.
// Throws base::EReadError "Line too long" when a field of that line is longer than
// max_field bytes, which is what the boxes that show the fields can hold; nothing else.
std::optional<Fields> ReadBack(std::size_t max_field);

// Asks the desktop to open the file with its associated application: its absolute path, or,
// in a folder deeper than a path can name, its name relative to the started program's
// working folder, which is this one. The outcome is ignored; nothing is ever reported.
void OpenWithShell();

}  // namespace datafile
