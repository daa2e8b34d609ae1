// Runs one Save of the data file under conditions that a test process must not impose on
// itself: a limit on the size of the files it writes (a full disk, or with --fsize-kill
// the kernel killing the process at the write that crosses it: a crash in the middle of
// Save), and another user id (so that permission bits stop writes even when the tests run
// as root).
//
//   tarvik_datafile_helper [--fsize-limit=BYTES | --fsize-kill=BYTES] [--uid=UID] save ENTRY
//
// Prints "ok", or the class name and message of the exception that Save raised, on standard
// output. Exit code 0 after success, 1 after an exception, 2 after a wrong call or a failed
// set-up.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/exceptions.h"
#include "datafile/datafile.h"

namespace {

bool StartsWith(const char* text, const char* prefix, const char** rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return false;
  *rest = text + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc; ++i) {
    const char* value = nullptr;
    const bool kill = StartsWith(argv[i], "--fsize-kill=", &value);
    if (kill || StartsWith(argv[i], "--fsize-limit=", &value)) {
      // Without --fsize-kill, writing beyond the limit fails with EFBIG instead of killing
      // the process.
      std::signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
      const rlimit limit{std::strtoull(value, nullptr, 10), RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("setrlimit");
        return 2;
      }
    } else if (StartsWith(argv[i], "--uid=", &value)) {
      const auto id = static_cast<uid_t>(std::strtoul(value, nullptr, 10));
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
        std::perror("dropping privileges");
        return 2;
      }
    } else {
      break;
    }
  }
  if (argc - i != 2 || std::strcmp(argv[i], "save") != 0) {
    std::fprintf(stderr, "usage: %s [--fsize-limit=BYTES | --fsize-kill=BYTES] [--uid=UID] save ENTRY\n",
                 argv[0]);
    return 2;
  }
  try {
    datafile::Save(argv[i + 1]);
  } catch (const platform::Exception& e) {
    std::printf("%s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
