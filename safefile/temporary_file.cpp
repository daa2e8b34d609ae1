// SPDX-License-Identifier: MIT
#include "safefile/temporary_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "safefile/test_seam.h"

namespace safefile {

namespace {

using base::UniqueFd;

test_seam::AfterCreate after_create = nullptr;
test_seam::AtStep at_step = nullptr;

// The end of the name of a file that is not (yet) a complete copy of the old contents.
constexpr const char* kPartSuffix = ".part";

// A name for a file beside the file `name` that is free at the moment of asking.
std::string HiddenName(const std::string& name, int attempt) {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[8] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto mix = static_cast<unsigned long long>(::getpid()) * 1000003ULL +
                     static_cast<unsigned long long>(::clock()) + static_cast<unsigned>(attempt);
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  std::string suffix;
  for (const unsigned char r : random) suffix += kDigits[r % (sizeof kDigits - 1)];
  return "." + name + "." + suffix;
}

}  // namespace

void test_seam::SetAfterCreate(AfterCreate hook) { after_create = hook; }
void test_seam::SetAtStep(AtStep hook) { at_step = hook; }
void test_seam::Step(const char* step) {
  if (at_step != nullptr) at_step(step);
}

TemporaryFile::TemporaryFile(const Place& place, UniqueFd fd, std::string name, Role role)
    : folder_(place.folder.get()),
      target_(place.name),
      name_(std::move(name)),
      role_(role),
      fd_(std::move(fd)) {}

std::unique_ptr<TemporaryFile> TemporaryFile::Unnamed(const Place& place, mode_t mode, Role role) {
  UniqueFd fd(::openat(place.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  struct stat st = {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return nullptr;
  if (after_create != nullptr) after_create(fd.get());
  std::unique_ptr<TemporaryFile> file(new TemporaryFile(place, std::move(fd), std::string(), role));
  file->made_ = st;
  return file;
}

bool TemporaryFile::NoUnnamedFiles(int error) {
  // Kernels and file systems without O_TMPFILE answer with one of these.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::unique_ptr<TemporaryFile> TemporaryFile::Named(const Place& place, mode_t mode, Role role) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = HiddenName(place.name, attempt) + kPartSuffix;
    // O_EXCL with O_NOFOLLOW: a name that someone else made in the meantime, a link
    // included, is never opened.
    UniqueFd fd(::openat(place.folder.get(), name.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode & 0777));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::unique_ptr<TemporaryFile> file(new TemporaryFile(place, std::move(fd), std::move(name), role));
    file->staging_ = role == Role::kCopy;
    if (::fstat(file->fd(), &file->made_) != 0) {
      // Without its identity the name cannot be checked before removal: the name is the
      // one just made with O_EXCL, removed at once.
      ::unlinkat(file->folder_, file->name_.c_str(), 0);
      file->name_.clear();
      return nullptr;
    }
    if (after_create != nullptr) after_create(file->fd());
    return file;
  }
  return nullptr;
}

TemporaryFile::~TemporaryFile() {
  fd_.Reset();
  RemoveName();
}

bool TemporaryFile::Link() {
  if (!name_.empty() && !staging_) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = HiddenName(target_, attempt) + (role_ == Role::kNewContents ? kPartSuffix : "");
    if (staging_) {
      // RENAME_NOREPLACE where the file system has it; else a second link and the staging
      // name removed, which never replaces a file either; else, on a file system with
      // neither (some FUSE mounts), a plain rename to the fresh random name, checked free
      // just before.
      bool moved = ::renameat2(folder_, name_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0;
      if (!moved && errno == EINVAL) {
        moved = ::linkat(folder_, name_.c_str(), folder_, name.c_str(), 0) == 0;
        if (moved) {
          ::unlinkat(folder_, name_.c_str(), 0);
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
          struct stat st = {};
          if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
          } else if (errno == ENOENT) {
            moved = ::renameat(folder_, name_.c_str(), folder_, name.c_str()) == 0;
          }
        }
      }
      if (moved) {
        name_ = std::move(name);
        staging_ = false;
        return true;
      }
    } else if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
               ::linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) {
      name_ = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TemporaryFile::RenameOverTarget() {
  if (name_.empty() || ::renameat(folder_, name_.c_str(), folder_, target_.c_str()) != 0) return false;
  name_.clear();
  return true;
}

void TemporaryFile::RemoveName() {
  if (name_.empty()) return;
  struct stat st = {};
  if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == made_.st_dev &&
      st.st_ino == made_.st_ino)
    ::unlinkat(folder_, name_.c_str(), 0);
  name_.clear();
}

}  // namespace safefile
