// SPDX-License-Identifier: MIT
#include "desktop_settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/posix.h"
#include "base/strings.h"

namespace desktop_settings {

std::string UserConfigFile(const char* name) {
  if (auto xdg = base::NonEmptyEnv("XDG_CONFIG_HOME")) return *xdg + "/" + name;
  if (auto home = base::NonEmptyEnv("HOME")) return *home + "/.config/" + name;
  return {};
}

namespace {

// The read itself, which may hang where the file system does not answer.
std::optional<SettingsFileText> ReadNow(const std::string& path) {
  const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  struct stat st = {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  constexpr std::size_t kLimit = std::size_t{64} * 1024;
  SettingsFileText out;
  // One byte beyond the limit tells whether there is more.
  out.text.resize(kLimit + 1);
  std::size_t got = 0;
  bool failed = false;
  while (got < out.text.size()) {
    const ssize_t n =
        base::RetryOnEintr([&] { return read(fd.get(), out.text.data() + got, out.text.size() - got); });
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (failed) return std::nullopt;
  out.complete = got <= kLimit;
  out.text.resize(std::min(got, kLimit));
  return out;
}

using Answer = std::optional<SettingsFileText>;
using Clock = std::chrono::steady_clock;

// How long the caller waits for a read: long enough for any file system that answers, short
// enough that the window does not seem to hang.
constexpr auto kBound = std::chrono::milliseconds(1000);
// How long it waits where a read of another file in the same folder hangs.
constexpr auto kBoundBesideHang = std::chrono::milliseconds(50);
// Reads that hang at once, over all files: beyond these no new read is started.
constexpr std::size_t kMostHanging = 16;

// One read on its worker thread; the worker and the callers share it.
struct Read {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  Answer answer;

  bool Done() {
    const std::lock_guard lock(mutex);
    return done;
  }
};

struct FileReads {
  std::shared_ptr<Read> hanging;  // a read that did not answer in time, until it does
  std::optional<Answer> last;     // the last answer that came in time
};

struct Reads {
  std::mutex mutex;
  std::map<std::string, FileReads> files;
};

// Never destroyed: a worker that hangs may outlive main().
Reads& TheReads() {
  static Reads* const reads = new Reads;  // NOLINT(cppcoreguidelines-owning-memory)
  return *reads;
}

std::string_view FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Starts `read` on a thread of its own that takes no signals (a signal that came to a thread
// waiting on a hung file system would never be handled); false when no thread could start.
bool StartRead(const std::string& path, const std::shared_ptr<Read>& read) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool started = true;
  try {
    std::thread([path, read] {
      Answer answer = ReadNow(path);
      const std::lock_guard lock(read->mutex);
      read->answer = std::move(answer);
      read->done = true;
      read->answered.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return started;
}

}  // namespace

std::optional<SettingsFileText> ReadSettingsFile(const std::string& path) {
  Reads& reads = TheReads();
  const std::lock_guard lock(reads.mutex);
  FileReads& file = reads.files[path];
  Answer last = file.last.value_or(std::nullopt);
  if (file.hanging) {
    if (!file.hanging->Done()) return last;
    // It came back: the file system answers again, and the file is read afresh.
    file.hanging.reset();
  }
  bool beside_hang = false;
  std::size_t hanging = 0;
  for (auto& [other, other_reads] : reads.files) {
    if (!other_reads.hanging) continue;
    if (other_reads.hanging->Done()) continue;
    ++hanging;
    beside_hang = beside_hang || FolderOf(other) == FolderOf(path);
  }
  if (hanging >= kMostHanging) return last;
  auto read = std::make_shared<Read>();
  if (!StartRead(path, read)) return last;
  std::unique_lock wait(read->mutex);
  if (!read->answered.wait_for(wait, beside_hang ? kBoundBesideHang : kBound, [&] { return read->done; })) {
    file.hanging = std::move(read);
    return last;
  }
  file.last = read->answer;
  return read->answer;
}

std::vector<SettingsLine> SettingsLines(std::string_view text) {
  std::vector<SettingsLine> lines;
  for (const std::string_view raw : base::SplitList(text, '\n')) {
    const std::string_view line = base::Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    SettingsLine out{line, base::Trim(line.substr(0, eq)), std::nullopt};
    if (eq != std::string_view::npos) out.value = base::Trim(line.substr(eq + 1));
    lines.push_back(out);
  }
  return lines;
}

std::optional<std::string> NumbersLocaleOf(const std::map<std::string, std::string>& entries) {
  for (const char* key : {"LC_NUMERIC", "LANG"}) {
    const auto it = entries.find(key);
    if (it != entries.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

}  // namespace desktop_settings
