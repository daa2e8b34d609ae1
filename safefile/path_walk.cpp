// SPDX-License-Identifier: MIT
#include "safefile/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "safefile/test_seam.h"

namespace safefile {

namespace {

using base::UniqueFd;

test_seam::AfterCheck after_check = nullptr;

// Whether the kernel's protected-symlinks rule lets the running user follow a link owned
// by `link_owner` in the open folder `folder`: in a folder that anyone may write to and that
// is sticky, such as /tmp, only a link of the user's own or of the folder's owner. Applied
// whatever the machine's setting, so that another user's link planted in a shared folder
// cannot turn Save against the user's own files.
bool MayFollowLink(int folder, uid_t link_owner) {
  struct stat st = {};
  if (::fstat(folder, &st) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return !shared || link_owner == ::geteuid() || link_owner == st.st_uid;
}

}  // namespace

void test_seam::SetAfterCheck(AfterCheck hook) { after_check = hook; }

std::optional<Place> Resolve(const std::string& path) {
  std::vector<std::string> rest;  // the parts still to walk, the next one last
  const auto push_parts = [&rest](std::string_view text) {
    const auto parts = base::SplitList(text, '/');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
      if (!part->empty()) rest.emplace_back(*part);
    }
  };
  const auto open_folder = [](const char* name) {
    return UniqueFd(::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  };
  UniqueFd folder = open_folder(!path.empty() && path.front() == '/' ? "/" : ".");
  if (!folder.valid()) return std::nullopt;
  push_parts(path);
  int links = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    const bool last = rest.empty();
    struct stat checked = {};
    if (::fstatat(folder.get(), part.c_str(), &checked, AT_SYMLINK_NOFOLLOW) != 0) {
      // Missing at the end: the file that Save is to create.
      if (errno == ENOENT && last) return Place{std::move(folder), std::move(part)};
      return std::nullopt;
    }
    if (after_check != nullptr) after_check(part);
    // The file itself, or whatever else stands there, which opening it will report.
    if (last && !S_ISLNK(checked.st_mode)) return Place{std::move(folder), std::move(part)};

    UniqueFd opened(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st = {};
    if (!opened.valid() || ::fstat(opened.get(), &st) != 0 || st.st_dev != checked.st_dev ||
        st.st_ino != checked.st_ino)
      return std::nullopt;
    if (S_ISDIR(st.st_mode)) {
      folder = std::move(opened);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) return std::nullopt;  // a file where a folder should be
    if (++links > 40 || !MayFollowLink(folder.get(), st.st_uid)) return std::nullopt;
    const auto target = base::ReadLinkAt(opened.get(), "");
    if (!target || target->empty()) return std::nullopt;
    if (target->front() == '/') {
      folder = open_folder("/");
      if (!folder.valid()) return std::nullopt;
    }
    push_parts(*target);
  }
  return std::nullopt;  // a link to "/", which names no file
}

}  // namespace safefile
