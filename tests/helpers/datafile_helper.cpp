// SPDX-License-Identifier: MIT
// Runs one Save of the data file (or one safe write of any file) under conditions that a
// test process must not impose on itself: a limit on the size of the files it writes (a
// full disk, or with --fsize-kill the kernel killing the process at the write that crosses
// it: a crash in the middle of Save), another user id (so that permission bits stop writes
// even when the tests run as root), and with --no-tmpfile a kernel that answers every open
// with O_TMPFILE as a file system without it does (EOPNOTSUPP), so that Save takes its
// named temporary file. With --print-created it prints "created MODE" (octal) for each
// temporary or backup file at the moment it is created. With --kill-at=STEP the process
// kills itself (SIGKILL) when an overwrite in place reaches that step (test_seam.h names
// them): a crash at exactly that moment.
//
//   tarvik_datafile_helper [--fsize-limit=BYTES | --fsize-kill=BYTES] [--uid=UID] [--no-tmpfile]
//                          [--print-created] [--kill-at=STEP] (save ENTRY | write PATH CONTENTS)
//
// Prints "ok", or the class name and message of the exception that Save (or
// safefile::Write) raised, on standard output. Exit code 0 after success, 1 after an
// exception, 2 after a wrong call or a failed set-up.
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "base/exceptions.h"
#include "datafile/datafile.h"
#include "safefile/safefile.h"
#include "safefile/test_seam.h"

namespace {

bool StartsWith(const char* text, const char* prefix, const char** rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return false;
  *rest = text + n;
  return true;
}

// A seccomp filter: openat with O_TMPFILE in its flags fails with EOPNOTSUPP, every other
// call goes through. False where it cannot be installed (another architecture, say).
bool RefuseTmpfile() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  // O_TMPFILE includes O_DIRECTORY; its own bit alone tells it. The flags are openat's third
  // argument, whose low half comes first on these little-endian machines.
  constexpr unsigned kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kTmpfileBit),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kTmpfileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

const char* kill_at = nullptr;

void KillAt(const char* step) {
  if (std::strcmp(step, kill_at) == 0) std::raise(SIGKILL);
}

void PrintCreated(int fd) {
  struct stat st = {};
  if (fstat(fd, &st) == 0) std::printf("created %04o\n", static_cast<unsigned>(st.st_mode & 07777));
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
    } else if (std::strcmp(argv[i], "--no-tmpfile") == 0) {
      if (!RefuseTmpfile()) {
        std::fprintf(stderr, "%s: cannot refuse O_TMPFILE on this machine\n", argv[0]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--print-created") == 0) {
      safefile::test_seam::SetAfterCreate(&PrintCreated);
    } else if (StartsWith(argv[i], "--kill-at=", &kill_at)) {
      safefile::test_seam::SetAtStep(&KillAt);
    } else {
      break;
    }
  }
  const bool save = argc - i == 2 && std::strcmp(argv[i], "save") == 0;
  const bool write = argc - i == 3 && std::strcmp(argv[i], "write") == 0;
  if (!save && !write) {
    std::fprintf(stderr,
                 "usage: %s [--fsize-limit=BYTES | --fsize-kill=BYTES] [--uid=UID] [--no-tmpfile]"
                 " [--print-created] [--kill-at=STEP] (save ENTRY | write PATH CONTENTS)\n",
                 argv[0]);
    return 2;
  }
  try {
    if (save)
      datafile::Save(argv[i + 1]);
    else
      safefile::Write(argv[i + 1], argv[i + 2]);
  } catch (const base::Exception& e) {
    std::printf("%s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
