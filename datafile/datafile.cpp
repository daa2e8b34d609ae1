#include "datafile/datafile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exceptions.h"
#include "base/posix.h"
#include "base/strings.h"
#include "datafile/last_data_line.h"
#include "datafile/test_seam.h"
#include "shell/shell_open.h"

namespace datafile {

namespace {

constexpr std::string_view kCommentLines[] = {
    "; Independend of the Decimal symbol in Windows, ",
    "; we have always the correct file format.",
    "; Two numbers, with a point as decimal symbol,",
    "; separated by a comma.",
    ";  ",
};

using platform::UniqueFd;

[[noreturn]] void ThrowCreateError() {
  throw platform::EFCreateError(std::string("Cannot create file ") + kFileName);
}

[[noreturn]] void ThrowWriteError() { throw platform::EWriteError("Stream write error"); }

std::string FileBlock(const std::string& entry) {
  std::string block;
  block.reserve(176 + 2 * entry.size());
  for (const auto line : kCommentLines) {
    block += line;
    block += "\r\n";
  }
  block += entry;
  block += " , ";
  block += entry;
  block += "\r\n";
  return block;
}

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

test_seam::AfterCheck after_check = nullptr;

// Where opening a path leads: the folder that holds its last part, open, and that part's
// name in it. The name may not exist yet, and is opened by the caller relative to the
// folder and without following a link.
struct Place {
  UniqueFd folder;
  std::string name;
};

// Resolves `path` one part at a time from an open folder, as the kernel would, following
// every symbolic link on the way (the last part included) once MayFollowLink, applied from
// the folder that holds the link, allows it. Each part is looked at and then opened without
// following (O_PATH | O_NOFOLLOW); both must be the same object, so a part that another
// user swaps for a link in between is refused, never followed. Nothing is looked up by a
// path string again afterwards: Save renames its new file over the end of the links
// relative to the folder found here, so the links keep pointing where they did. Nothing
// when a link is refused or cannot be read, the links loop, a folder on the way is missing
// or no folder, or a part changed while it was resolved.
std::optional<Place> Resolve(const std::string& path) {
  std::vector<std::string> rest;  // the parts still to walk, the next one last
  const auto push_parts = [&rest](std::string_view text) {
    const auto parts = platform::SplitList(text, '/');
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
    const auto target = platform::ReadLinkAt(opened.get(), "");
    if (!target || target->empty()) return std::nullopt;
    if (target->front() == '/') {
      folder = open_folder("/");
      if (!folder.valid()) return std::nullopt;
    }
    push_parts(*target);
  }
  return std::nullopt;  // a link to "/", which names no file
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = platform::RetryOnEintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name for a temporary file beside the file `name` that is free at the moment of asking.
std::string TemporaryName(const std::string& name, int attempt) {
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

// The new contents on their way to replace the file `place.name`, in the same open folder,
// with mode 0666 less the umask. Where the file system allows it the file has no name while
// it is written (O_TMPFILE), so a crash in the middle leaves nothing behind; it gets a name
// only once complete and on disk, just before the rename. Elsewhere it is a named file
// from the start, removed again on every failure (a crash leaves it behind). Every name is
// relative to the folder, and the clean-up removes only the file that it made.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Place& place) : folder_(place.folder.get()), target_(place.name) {
    fd_ = UniqueFd(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd_.valid()) {
      // Kernels and file systems without O_TMPFILE answer with one of these.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowCreateError();
      for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
        name_ = TemporaryName(target_, attempt);
        fd_ = UniqueFd(::openat(folder_, name_.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666));
        if (!fd_.valid() && errno != EEXIST) break;
      }
      if (!fd_.valid()) {
        name_.clear();
        ThrowCreateError();
      }
    }
    if (::fstat(fd_.get(), &made_) != 0) {
      RemoveName();
      ThrowCreateError();
    }
  }
  ~TemporaryFile() {
    fd_.Reset();
    RemoveName();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_.get(); }

  // Gives the complete file its name beside the target (an unnamed file only), closes it
  // and renames it over the target.
  bool Replace() {
    if (name_.empty() && !LinkUnnamed()) return false;
    if (!fd_.Close()) return false;
    if (::renameat(folder_, name_.c_str(), folder_, target_.c_str()) != 0) return false;
    name_.clear();
    return true;
  }

 private:
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(target_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) {
        name_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Removes the temporary name, if it still names the file made here.
  void RemoveName() {
    if (name_.empty()) return;
    struct stat st = {};
    if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == made_.st_dev &&
        st.st_ino == made_.st_ino)
      ::unlinkat(folder_, name_.c_str(), 0);
    name_.clear();
  }

  int folder_;          // the target's folder, held open by the caller's Place
  std::string target_;  // the target's name in it
  std::string name_;    // the temporary file's name in it, once it has one
  struct stat made_ = {};
  UniqueFd fd_;
};

// Whether a modification time, as local time, can be written as an MS-DOS date and time:
// from 1 January 1980 00:00:00 to 31 December 2107 23:59:59.
bool InDosDateRange(time_t mtime) {
  ::tzset();
  struct tm local = {};
  if (::localtime_r(&mtime, &local) == nullptr) return false;
  const long year = 1900L + local.tm_year;
  return year >= 1980 && year <= 2107;
}

}  // namespace

void Save(const std::string& entry) {
  const std::string block = FileBlock(entry);
  const auto place = Resolve(kFileName);
  if (!place) ThrowCreateError();

  // The old file stays as it is until the new one is complete: the block goes to a
  // temporary file next to it, which replaces it by rename. Replacing the file needs only
  // a writable folder, so a file that could not be opened for writing is refused first, as
  // a plain create-or-truncate would refuse it; and the exclusive lock shuts out other
  // writers and readers that lock, as the file's sharing does. O_NOFOLLOW: a link put in
  // the file's place since it was checked is refused, not followed.
  UniqueFd old_file(::openat(place->folder.get(), place->name.c_str(),
                             O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  mode_t old_mode = 0;
  if (old_file.valid()) {
    struct stat st = {};
    if (::fstat(old_file.get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowCreateError();
    if (!LockWhole(old_file.get(), F_WRLCK)) ThrowCreateError();
    // The permission bits only: a set-user-id, set-group-id or sticky bit that someone put
    // on the old file must not pass to a file that the running user now owns.
    old_mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    ThrowCreateError();
  }

  TemporaryFile temp(*place);
  if (old_file.valid() && ::fchmod(temp.fd(), old_mode) != 0) ThrowCreateError();
  if (!WriteAll(temp.fd(), block) || ::fsync(temp.fd()) != 0 || !temp.Replace()) ThrowWriteError();
  // The lock on the old file ends here, after the rename, when its descriptor closes.
}

std::optional<Fields> ReadBack(std::size_t max_field) {
  std::optional<Fields> fields;
  try {
    // Links are followed as Save follows them; one that Save would refuse counts as a file
    // that cannot be opened.
    const auto place = Resolve(kFileName);
    if (!place) return std::nullopt;
    const int folder = place->folder.get();
    const char* const name = place->name.c_str();
    struct stat st = {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        !InDosDateRange(st.st_mtim.tv_sec))
      return std::nullopt;
    // O_NONBLOCK: should a FIFO have taken the file's place since the test, opening it
    // must not hang the window.
    const UniqueFd fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (!fd.valid()) return std::nullopt;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (!LockWhole(fd.get(), F_RDLCK)) return std::nullopt;
    // A line cut after 2 * max_field + 2 bytes still shows whether a field is too long: its
    // two fields then hold at least 2 * max_field + 1 bytes between them.
    const std::size_t max_line = max_field < (SIZE_MAX - 2) / 2 ? 2 * max_field + 2 : SIZE_MAX;
    fields = ReadLastDataLine(fd.get(), static_cast<std::uint64_t>(st.st_size), max_line);
  } catch (...) {
    return std::nullopt;
  }
  if (fields && (fields->first.size() > max_field || fields->second.size() > max_field))
    throw platform::EReadError("Line too long");
  return fields;
}

void test_seam::SetAfterCheck(AfterCheck hook) { after_check = hook; }

void OpenWithShell() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // No current folder any more (or no access to its name): there is nothing to open.
    if (errno != ERANGE) return;
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  if (path.empty() || path.back() != '/') path += '/';
  path += kFileName;
  platform::ShellOpen(path);
}

}  // namespace datafile
