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
// CR LF. The new content goes to a temporary file beside the old one and replaces it by
// rename only once it is complete and on disk, so the previous file survives any failure;
// the old file's permission bits are kept (never its set-user-id, set-group-id or sticky
// bits), and a symbolic link keeps pointing where it did. The new contents have no name
// while they are written where the file system offers O_TMPFILE, so a crash leaves nothing
// behind; elsewhere a crash leaves a hidden temporary file beside the target. A symbolic
// link that another user planted in a shared sticky folder (such as /tmp) is not followed,
// whatever the machine's setting, anywhere on the path and at any moment: the path is
// resolved one part at a time from open folders, and the file is created and renamed
// relative to the folder that holds it.
// Throws platform::EFCreateError "Cannot create file PointCommaTest.TXT" when the file or its
// temporary neighbour cannot be created or opened for writing (a file or folder that is not
// writable, a folder or other non-regular file of that name, a lock held by another
// process, no current folder, a link that is not followed, a part of the path that changed
// while it was resolved), or platform::EWriteError
// "Stream write error" when writing, flushing or renaming fails.
void Save(const std::string& entry);

// The fields of the file's last data line; nothing when the file is absent (no regular
// file, or one whose modification time has no MS-DOS date), cannot be opened or locked for
// reading (a link that Save would not follow included), or holds no data line. The file
// is read as a stream (see last_data_line.h) and memory stays small whatever it holds.
// Throws platform::EReadError "Line too long" when a field of that line is longer than
// max_field bytes, which is what the boxes that show the fields can hold; nothing else.
std::optional<Fields> ReadBack(std::size_t max_field);

// Asks the desktop to open the file with its associated application. The outcome is
// ignored; nothing is ever reported.
void OpenWithShell();

}  // namespace datafile
