// SPDX-License-Identifier: MIT
#include "safefile/attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace safefile {

namespace {

// The names of a file's extended attributes that the running user may see; nothing when
// they cannot be listed. A file system without extended attributes has none.
std::optional<std::vector<std::string>> ListAttributes(int fd) {
  std::vector<char> buffer(1024);
  for (;;) {
    const ssize_t n = ::flistxattr(fd, buffer.data(), buffer.size());
    if (n >= 0) {
      std::vector<std::string> names;
      for (auto at = buffer.begin(); at < buffer.begin() + n;) {
        const auto end = std::find(at, buffer.begin() + n, '\0');
        if (end != at) names.emplace_back(at, end);
        at = end + 1;
      }
      return names;
    }
    if (errno == ENOTSUP) return std::vector<std::string>();
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 4);
  }
}

// One extended attribute's value; nothing when it cannot be read (or the file has none of
// that name).
std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  std::string value(256, '\0');
  for (;;) {
    const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
    // Ask for the size, which may have changed since.
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size) + 256);
  }
}

bool SameAttributes(int copy, int original) {
  const auto wanted = ListAttributes(original);
  const auto present = ListAttributes(copy);
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(copy, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(original, name);
    if (!value) return false;
    if (AttributeValue(copy, name) == value) continue;  // as the system made it already
    if (::fsetxattr(copy, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

bool MakeSame(int copy, int original, const struct stat& original_status) {
  struct stat st = {};
  if (::fstat(copy, &st) != 0) return false;
  if ((st.st_uid != original_status.st_uid || st.st_gid != original_status.st_gid) &&
      ::fchown(copy, original_status.st_uid, original_status.st_gid) != 0)
    return false;
  // After the owner, whose change may clear attributes; before the mode, which then sets
  // the ACL's mask from the group bits, as they stand in the original.
  if (!SameAttributes(copy, original)) return false;
  return ::fchmod(copy, original_status.st_mode & 0777) == 0;
}

mode_t NewFileMode() {
  // The kernel tells the umask without changing it (Linux 4.7 on); elsewhere it is read by
  // setting it and putting it back.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace safefile
