// SPDX-License-Identifier: MIT
#include "safefile/safefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/exceptions.h"
#include "safefile/attributes.h"
#include "safefile/path_walk.h"
#include "safefile/temporary_file.h"
#include "safefile/test_seam.h"

namespace safefile {

namespace {

using base::UniqueFd;

[[noreturn]] void ThrowCreateError(const std::string& path) {
  throw base::EFCreateError("Cannot create file " + path);
}

[[noreturn]] void ThrowWriteError() { throw base::EWriteError("Stream write error"); }

// Takes an open file description lock of the given kind over the whole file, at once or
// not at all. Such locks also conflict with other processes' fcntl and lockf locks.
bool LockWhole(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  lock.l_pid = 0;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Writes all of `bytes` at `offset`.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = base::RetryOnEintr([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

// Copies the whole contents of `from` into `to`, which is empty, and puts it on disk.
bool CopyContents(int from, int to) {
  std::vector<char> buffer(std::size_t{64} * 1024);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = base::RetryOnEintr([&] { return ::pread(from, buffer.data(), buffer.size(), offset); });
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)), offset)) return false;
    offset += n;
  }
  return ::fsync(to) == 0;
}

// The existing file, open for writing and, where its mode allows, for reading (its old
// contents are copied before it is overwritten in place). O_NOFOLLOW: a link put in the
// file's place since the path was resolved is refused, not followed.
UniqueFd OpenExisting(const Place& place, bool* readable) {
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  UniqueFd fd(::openat(place.folder.get(), place.name.c_str(), O_RDWR | kFlags));
  *readable = fd.valid();
  if (!fd.valid() && errno == EACCES)
    fd = UniqueFd(::openat(place.folder.get(), place.name.c_str(), O_WRONLY | kFlags));
  return fd;
}

// A new file: the contents go to a temporary file that takes the name once complete.
void WriteNew(const Place& place, std::string_view contents, const std::string& path) {
  // Without a name the file can be made as a plain create makes it (the umask, or the
  // folder's default ACL, applies); a named one is opened to the running user alone until
  // its contents are complete.
  auto temp = TemporaryFile::Unnamed(place, 0666, TemporaryFile::Role::kNewContents);
  const bool named = !temp && TemporaryFile::NoUnnamedFiles(errno);
  if (named) temp = TemporaryFile::Named(place, 0600, TemporaryFile::Role::kNewContents);
  if (!temp) ThrowCreateError(path);
  if (!WriteAllAt(temp->fd(), contents, 0) || ::fsync(temp->fd()) != 0) ThrowWriteError();
  if (named && ::fchmod(temp->fd(), NewFileMode()) != 0) ThrowWriteError();
  if (!temp->Link()) ThrowWriteError();
  test_seam::Step("new-named");
  if (!temp->Close() || !temp->RenameOverTarget()) ThrowWriteError();
}

// Replaces the existing file `old` by a new one with the contents, where the new one can
// be the same file in everything but its contents; false (and nothing changed) where it
// cannot.
bool Replace(const Place& place, int old, const struct stat& old_status, std::string_view contents) {
  if (old_status.st_nlink != 1) return false;  // the other names would keep the old contents
  // Never wider than the file it stands for, and the running user's alone until it is
  // complete.
  const mode_t mode = old_status.st_mode & 0600;
  auto temp = TemporaryFile::Unnamed(place, mode, TemporaryFile::Role::kNewContents);
  if (!temp && TemporaryFile::NoUnnamedFiles(errno))
    temp = TemporaryFile::Named(place, mode, TemporaryFile::Role::kNewContents);
  if (!temp) return false;  // a folder that the user may not write, say
  if (!WriteAllAt(temp->fd(), contents, 0) || ::fsync(temp->fd()) != 0) ThrowWriteError();
  if (!MakeSame(temp->fd(), old, old_status) || !temp->Link()) return false;
  test_seam::Step("new-named");
  if (!temp->Close()) ThrowWriteError();
  return temp->RenameOverTarget();
}

// Puts the folder's entries on disk: a name just given or removed survives a power cut. A
// folder that the user may enter but not read cannot be opened to be synced; its entries
// reach the disk when the file system flushes them.
bool SyncFolder(const Place& place) {
  const UniqueFd folder(::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return errno == EACCES;
  return ::fsync(folder.get()) == 0;
}

// A copy of the old contents of `old` beside it, under its hidden name once complete and
// on disk: a crash at any moment leaves either no copy or one that holds the whole old
// contents. It is made without a name (O_TMPFILE) and linked to its name once complete;
// where the file system has no unnamed files, under a staging name that is not the copy's
// and renamed. Nothing where the folder lets no file be made (the file is then overwritten
// without a copy); a write error where the copy cannot be completed, the file untouched.
std::unique_ptr<TemporaryFile> CopyBeside(const Place& place, int old, const struct stat& old_status) {
  // Never wider than the file it stands for, and the running user's alone.
  const mode_t mode = old_status.st_mode & 0600;
  auto copy = TemporaryFile::Unnamed(place, mode, TemporaryFile::Role::kCopy);
  if (!copy && TemporaryFile::NoUnnamedFiles(errno))
    copy = TemporaryFile::Named(place, mode, TemporaryFile::Role::kCopy);
  if (!copy) return nullptr;
  test_seam::Step("copy-made");
  // The file's owner may reach the copy too should a crash leave it behind.
  if (::fchown(copy->fd(), old_status.st_uid, static_cast<gid_t>(-1)) != 0) {
    // The copy stays the running user's: it is open to no one else either way.
  }
  if (!CopyContents(old, copy->fd())) ThrowWriteError();
  test_seam::Step("copy-written");
  if (!copy->Link() || !SyncFolder(place)) ThrowWriteError();
  test_seam::Step("copy-named");
  return copy;
}

// Overwrites the existing file `old` in place, as a create-or-truncate does: the file stays
// the same file, and its owner, mode, ACL, attributes and links stay as they are. Its old
// contents are copied beside it first where the folder allows (and the file can be read);
// should writing the new ones fail, they are put back.
void Overwrite(const Place& place, int old, bool readable, const struct stat& old_status,
               std::string_view contents, const std::string& path) {
  std::unique_ptr<TemporaryFile> backup;
  if (readable) backup = CopyBeside(place, old, old_status);
  if (::ftruncate(old, 0) != 0) ThrowCreateError(path);
  if (WriteAllAt(old, contents, 0) && ::fsync(old) == 0) {
    test_seam::Step("overwritten");
    if (backup) {
      // The copy's name goes, and its removal is put on disk too, so that no copy of older
      // contents turns up again after a power cut. The new contents are safe either way.
      backup.reset();
      SyncFolder(place);
    }
    return;
  }
  if (backup && ::ftruncate(old, 0) == 0 && CopyContents(backup->fd(), old)) ThrowWriteError();
  // Neither the new contents nor the old could be written: the copy stays beside the file.
  if (backup) backup->Keep();
  ThrowWriteError();
}

}  // namespace

void Write(const std::string& path, std::string_view contents) {
  const auto place = Resolve(path);
  if (!place) ThrowCreateError(path);

  // A file that could not be opened for writing is refused as a plain create-or-truncate
  // would refuse it, and the exclusive lock shuts out other writers and readers that lock,
  // as the file's sharing does. It is held until the new contents are in place.
  bool readable = false;
  const UniqueFd old = OpenExisting(*place, &readable);
  if (!old.valid()) {
    if (errno != ENOENT) ThrowCreateError(path);
    WriteNew(*place, contents, path);
    return;
  }
  struct stat st = {};
  if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowCreateError(path);
  if (!LockWhole(old.get(), F_WRLCK)) ThrowCreateError(path);
  if (!Replace(*place, old.get(), st, contents)) Overwrite(*place, old.get(), readable, st, contents, path);
}

std::optional<OpenFile> OpenForReading(const std::string& path) {
  const auto place = Resolve(path);
  if (!place) return std::nullopt;
  const int folder = place->folder.get();
  const char* const name = place->name.c_str();
  OpenFile file{UniqueFd(), {}};
  if (::fstatat(folder, name, &file.status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.status.st_mode))
    return std::nullopt;
  // O_NONBLOCK: should a FIFO have taken the file's place since the test, opening it must
  // not hang the window.
  file.fd = UniqueFd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (!file.fd.valid() || ::fstat(file.fd.get(), &file.status) != 0 || !S_ISREG(file.status.st_mode))
    return std::nullopt;
  if (!LockWhole(file.fd.get(), F_RDLCK)) return std::nullopt;
  return file;
}

}  // namespace safefile
