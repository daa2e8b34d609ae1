// SPDX-License-Identifier: MIT
// One small file written and read safely, as a file stream of the class library would
// create, truncate and read it, with the guarantees a Linux user expects on top:
//
// - Links: the path is resolved one part at a time from open folders (path_walk.h), so a
//   symbolic link that another user planted in a shared sticky folder is not followed,
//   anywhere on the path and at any moment; a link that is followed keeps pointing where
//   it did.
// - Sharing: the writer holds an exclusive open file description lock on the file while it
//   writes, the reader a shared one; a lock that cannot be had at once is a failure.
// - Save keeps the file as it was, except its contents. The new contents go to a file
//   beside it (without a name where the file system allows), which takes the old file's
//   place by rename only where it can be the same file in everything else: owner and
//   group, permission bits (never set-id or sticky bits), the ACL and the other extended
//   attributes, one link, in a folder the user may write. Then a failure or a crash at any
//   moment leaves the old file whole. Elsewhere the file is overwritten in place, after a
//   copy of its old contents was made beside it where the folder allows; the copy takes
//   its name only once it is complete and on disk, so a crash leaves no copy or a whole
//   one; it is removed once the new contents are complete, and put back should writing
//   them fail.
// - Temporary and backup files are created with mode 0600 at most, never wider than the
//   file they stand for.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/posix.h"

namespace safefile {

// Makes `contents` the whole contents of the file `path` (relative to the current folder),
// creating it where it is missing with mode 0666 less the umask.
// Throws base::EFCreateError "Cannot create file <path>" when the file cannot be
// created or opened for writing (a file or folder that is not writable, a folder or other
// non-regular file of that name, a lock held by another process, no current folder, a link
// that is not followed, a part of the path that changed while it was resolved), and
// base::EWriteError "Stream write error" when writing the new contents fails.
void Write(const std::string& path, std::string_view contents);

// An open regular file and its status.
struct OpenFile {
  base::UniqueFd fd;
  struct stat status;
};

// Opens the regular file `path` for reading, links followed as Write follows them, under a
// shared lock; nothing when it is absent or no regular file, or cannot be opened or locked.
// Opening never blocks, whatever stands there.
std::optional<OpenFile> OpenForReading(const std::string& path);

}  // namespace safefile
