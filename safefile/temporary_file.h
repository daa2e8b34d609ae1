// SPDX-License-Identifier: MIT
// A file beside the target, in the target's open folder: the new contents on their way to
// replace it, or a copy of the old contents kept while the target is overwritten in place.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "base/posix.h"
#include "safefile/path_walk.h"

namespace safefile {

class TemporaryFile {
 public:
  // A file without a name (O_TMPFILE), open for reading and writing, with `mode` as an
  // open with O_CREAT gives it (less the umask, or as the folder's default ACL says).
  // Nothing when it cannot be made, errno telling why; NoUnnamedFiles(errno) tells whether
  // the file system has no such files.
  static std::unique_ptr<TemporaryFile> Unnamed(const Place& place, mode_t mode);
  // A hidden file ".<name>.<8 random characters>", open for reading and writing, created
  // with `mode` at most. Nothing when it cannot be made. With `staging`, the name ends in
  // ".part" as well, until Link() gives the file its hidden name: a file that must be
  // complete before it is seen under that name (the copy of the old contents) is made so
  // where the file system has no unnamed files.
  static std::unique_ptr<TemporaryFile> Named(const Place& place, mode_t mode, bool staging = false);
  // Whether a failed Unnamed() means that the kernel or file system has no O_TMPFILE.
  static bool NoUnnamedFiles(int error);

  // Removes the file's name, if it still names the file made here.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_.get(); }

  // Gives the file its hidden name ".<target>.<8 random characters>" beside the target: an
  // unnamed file is linked to it, a staging file is renamed to it; another file of that name
  // is not replaced. A file that has its hidden name keeps it. False when that fails.
  bool Link();
  // Closes the file and tells whether the close succeeded (a delayed write error shows
  // here).
  bool Close() { return fd_.Close(); }
  // Renames the file (which must have a name) over the target. False when that fails.
  bool RenameOverTarget();
  // Leaves the file and its name where they are when this object goes.
  void Keep() { name_.clear(); }

 private:
  TemporaryFile(const Place& place, base::UniqueFd fd, std::string name);
  void RemoveName();

  int folder_;            // the target's folder, held open by the caller's Place
  std::string target_;    // the target's name in it
  std::string name_;      // the file's name in it, once it has one
  bool staging_ = false;  // name_ is the staging name, not yet the hidden one
  struct stat made_ = {};
  base::UniqueFd fd_;
};

}  // namespace safefile
