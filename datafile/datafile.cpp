#include "datafile/datafile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <vector>

#include "datafile/last_data_line.h"
#include "platform/exceptions.h"
#include "platform/shell.h"

namespace datafile {

namespace {

constexpr std::string_view kCommentLines[] = {
    "; Independend of the Decimal symbol in Windows, ",
    "; we have always the correct file format.",
    "; Two numbers, with a point as decimal symbol,",
    "; separated by a comma.",
    ";  ",
};

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether the close succeeded (a delayed write error shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  lock.l_pid = 0;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The path that writing through `path` reaches: symbolic links followed to their end, which
// may not exist yet. The replacement is renamed over that end, so links keep pointing where
// they did.
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (n < 0) ThrowCreateError();
      if (static_cast<std::size_t>(n) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n));
        break;
      }
      buffer.resize(buffer.size() * 2);
    }
    std::string link(buffer.begin(), buffer.end());
    if (link.empty()) ThrowCreateError();
    if (link.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) link.insert(0, path, 0, slash + 1);
    }
    path = std::move(link);
  }
  return path;  // a loop of links: opening it fails with ELOOP
}

// Creates a new, empty temporary file next to `target`, with mode 0666 less the umask, and
// returns its descriptor and name.
Fd CreateTemporary(const std::string& target, std::string& temp_path) {
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      const auto mix = static_cast<unsigned long long>(::getpid()) * 1000003ULL +
                       static_cast<unsigned long long>(::clock()) + static_cast<unsigned>(attempt);
      for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (8 * i));
    }
    std::string suffix;
    for (const unsigned char r : random) suffix += kDigits[r % (sizeof kDigits - 1)];
    temp_path = folder + "." + base + "." + suffix;
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return Fd(fd);
    if (errno != EEXIST) break;
  }
  ThrowCreateError();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The temporary file, removed again unless it was renamed over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : fd_(CreateTemporary(target, path_)) {}
  ~TemporaryFile() {
    fd_.Reset();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_.get(); }
  bool Close() { return fd_.Close(); }
  bool RenameOver(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  Fd fd_;
};

// Whether a modification time, as local time, can be written as an MS-DOS date and time:
// from 1 January 1980 00:00:00 to 31 December 2107 23:59:59.
bool InDosDateRange(time_t mtime) {
  ::tzset();
  struct tm local {};
  if (::localtime_r(&mtime, &local) == nullptr) return false;
  const long year = 1900L + local.tm_year;
  return year >= 1980 && year <= 2107;
}

}  // namespace

void Save(const std::string& entry) {
  const std::string block = FileBlock(entry);
  const std::string target = FinalTarget(kFileName);

  // The old file stays as it is until the new one is complete: the block goes to a
  // temporary file next to it, which replaces it by rename. Replacing the file needs only
  // a writable folder, so a file that could not be opened for writing is refused first, as
  // a plain create-or-truncate would refuse it; and the exclusive lock shuts out other
  // writers and readers that lock, as the file's sharing does.
  Fd old_file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  mode_t old_mode = 0;
  if (old_file.valid()) {
    struct stat st {};
    if (::fstat(old_file.get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowCreateError();
    if (!LockWhole(old_file.get(), F_WRLCK)) ThrowCreateError();
    old_mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    ThrowCreateError();
  }

  TemporaryFile temp(target);
  if (old_file.valid() && ::fchmod(temp.fd(), old_mode) != 0) ThrowCreateError();
  if (!WriteAll(temp.fd(), block) || ::fsync(temp.fd()) != 0 || !temp.Close() ||
      !temp.RenameOver(target)) {
    ThrowWriteError();
  }
  // The lock on the old file ends here, after the rename, when its descriptor closes.
}

std::optional<Fields> ReadBack() {
  try {
    struct stat st {};
    if (::stat(kFileName, &st) != 0 || !S_ISREG(st.st_mode) || !InDosDateRange(st.st_mtim.tv_sec))
      return std::nullopt;
    // O_NONBLOCK: should a FIFO have taken the file's place since the test, opening it
    // must not hang the window.
    const Fd fd(::open(kFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return std::nullopt;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (!LockWhole(fd.get(), F_RDLCK)) return std::nullopt;
    return ReadLastDataLine(fd.get(), static_cast<std::uint64_t>(st.st_size));
  } catch (...) {
    return std::nullopt;
  }
}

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
