// SPDX-License-Identifier: MIT
// A file beside the target, in the target's open folder: the new contents on their way to
// replace it, or a copy of the old contents kept while the target is overwritten in place.
// Only a complete copy ever has the copy's hidden name ".<target>.<8 random characters>";
// the new contents, and a copy still being made where the file system has no unnamed files,
// have that name with ".part" after it, so that nothing a killed Save leaves behind can be
// taken for the copy.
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
  enum class Role {
    kNewContents,  // named ".<target>.<8 random characters>.part" until renamed over the target
    kCopy,         // the copy of the old contents: its hidden name once Link() gives it one
  };

  // A file without a name (O_TMPFILE), open for reading and writing, with `mode` as an
  // open with O_CREAT gives it (less the umask, or as the folder's default ACL says).
  // Nothing when it cannot be made, errno telling why; NoUnnamedFiles(errno) tells whether
  // the file system has no such files.
  static std::unique_ptr<TemporaryFile> Unnamed(const Place& place, mode_t mode, Role role);
  // A hidden file ".<name>.<8 random characters>.part", open for reading and writing,
  // created with `mode` at most, for where the file system has no unnamed files. Nothing
  // when it cannot be made. A copy keeps that name until Link() gives it its hidden name.
  static std::unique_ptr<TemporaryFile> Named(const Place& place, mode_t mode, Role role);
  // Whether a failed Unnamed() means that the kernel or file system has no O_TMPFILE.
  static bool NoUnnamedFiles(int error);

  // Removes the file's name, if it still names the file made here.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_.get(); }

  // Gives the file its name beside the target, the copy's hidden name or the new contents'
  // ".part" name: an unnamed file is linked to it, a copy's staging file is renamed to it;
  // another file of that name is not replaced. A file that has its name keeps it. False
  // when that fails.
  bool Link();
  // Closes the file and tells whether the close succeeded (a delayed write error shows
  // here).
  bool Close() { return fd_.Close(); }
  // Renames the file (which must have a name) over the target. False when that fails.
  bool RenameOverTarget();
  // Leaves the file and its name where they are when this object goes.
  void Keep() { name_.clear(); }

 private:
  TemporaryFile(const Place& place, base::UniqueFd fd, std::string name, Role role);
  void RemoveName();

  int folder_;          // the target's folder, held open by the caller's Place
  std::string target_;  // the target's name in it
  std::string name_;    // the file's name in it, once it has one
  Role role_;
  bool staging_ = false;  // name_ is a copy's staging name, not yet its hidden one
  struct stat made_ = {};
  base::UniqueFd fd_;
};

}  // namespace safefile
