// SPDX-License-Identifier: MIT
#include "shell/shell_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/posix.h"
#include "base/strings.h"
#include "base/user_environment.h"

namespace shell {
namespace {

// The first executable xdg-open on PATH, looked up before forking, where memory may still
// be allocated.
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  for (const std::string_view entry : base::SplitList(path != nullptr ? path : "/usr/bin:/bin", ':')) {
    // An empty entry is the current folder.
    std::string candidate = (entry.empty() ? std::string(".") : std::string(entry)) + "/" + name;
    struct stat st = {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

}  // namespace

void ShellOpen(const std::string& path) {
  const std::string program = FindOnPath("xdg-open");
  if (program.empty()) return;
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  // The user's environment, not the one that the program made for its own libraries (a bus
  // address that leads nowhere, say): the editor is the user's.
  std::vector<std::string> environment = base::UserEnvironment();
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Two forks, so that the started program belongs to no one here and leaves no zombie;
  // between fork and exec only async-signal-safe calls.
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
      }
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  base::RetryOnEintr([child] { return waitpid(child, nullptr, 0); });
}

}  // namespace shell
