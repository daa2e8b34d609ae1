// SPDX-License-Identifier: MIT
// What any test may need, written once, with nothing of the window in it:
//
// - EXPECT_THROWS_MESSAGE(Type, statement, message): the statement throws an exception of
//   that class (or a subclass) whose message is exactly `message`;
// - EnvGuard: sets or clears environment variables and puts back what they were;
// - ChildProcess, RunProcess: a program run as a process of its own, its output read line by
//   line as it comes or whole at its end;
// - readable test names and printouts of table cases (case_name.h).
//
// Temporary folders and the readers and writers of files are temp_folder.h; the handlers'
// fixture over a window without Qt is fake_window.h.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/posix.h"
#include "support/case_name.h"

extern char** environ;

namespace test_support {

template <typename Exception, typename Statement>
::testing::AssertionResult ThrowsMessage(Statement&& statement, const std::string& message) {
  try {
    statement();
  } catch (const Exception& e) {
    if (e.Message() == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << e.ClassName() << " with message \"" << e.Message() << "\", expected \"" << message << "\"";
  } catch (const base::Exception& e) {
    return ::testing::AssertionFailure() << e.ClassName() << " (\"" << e.Message() << "\") thrown";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "std::exception \"" << e.what() << "\" thrown";
  }
  return ::testing::AssertionFailure() << "nothing thrown";
}

}  // namespace test_support

#define EXPECT_THROWS_MESSAGE(Type, statement, message) \
  EXPECT_TRUE(::test_support::ThrowsMessage<Type>([&] { statement; }, message)) << #statement

// Changes environment variables for a scope; the destructor puts back every variable it
// touched, set or unset as it was.
class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const char* name, const std::string& value) { Set(name, value); }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void Set(const char* name, const std::string& value) {
    Save(name);
    ::setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Save(name);
    ::unsetenv(name);
  }
  // Only puts the variable back at the end, for a test that changes it itself.
  void Keep(const char* name) { Save(name); }

 private:
  void Save(const char* name) {
    if (saved_.count(name) != 0) return;
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// How a process ended and what it wrote.
struct ProcessResult {
  int exit_code = -1;  // 128 + the signal's number for a process that a signal ended
  std::string output;  // standard output
  std::string errors;  // standard error
};

// A program started as a process of its own: its standard output read as it comes, line by
// line or whole, its standard error kept aside in a file. A process still running when the
// object goes is killed.
class ChildProcess {
 public:
  // Runs argv[0] (a path) with the arguments, and with `env` as its whole environment
  // (nothing: the test's own).
  explicit ChildProcess(std::vector<std::string> argv,
                        const std::optional<std::vector<std::string>>& env = std::nullopt) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env_strings = env.value_or(std::vector<std::string>());
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    out_.Reset(out[0]);
    base::UniqueFd write_end(out[1]);
    err_path_ = (std::filesystem::temp_directory_path() / "tarvik-child-err-XXXXXX").string();
    const base::UniqueFd err(::mkostemp(err_path_.data(), O_CLOEXEC));
    if (!err.valid()) throw std::runtime_error("mkostemp");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.get(), STDERR_FILENO);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + argv[0]);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      base::RetryOnEintr([this] { return ::waitpid(pid_, nullptr, 0); });
    }
    ::unlink(err_path_.c_str());
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of standard output, or nothing when none comes within the time limit.
  std::optional<std::string> Line(std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{out_.get(), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      if (!ReadSome()) return std::nullopt;
    }
  }

  // Reads standard output to its end, waits for the process and tells how it ended.
  ProcessResult Finish() {
    while (ReadSome()) {
    }
    ProcessResult result;
    result.output = std::exchange(buffer_, std::string());
    int status = 0;
    base::RetryOnEintr([&] { return ::waitpid(pid_, &status, 0); });
    pid_ = -1;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err_path_, std::ios::binary);
    result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }

 private:
  bool ReadSome() {
    char chunk[4096];
    const ssize_t n = base::RetryOnEintr([&] { return ::read(out_.get(), chunk, sizeof chunk); });
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  base::UniqueFd out_;
  std::string err_path_;
  std::string buffer_;
};

// Runs argv[0] (a path) with the arguments and the test's environment to its end.
inline ProcessResult RunProcess(std::vector<std::string> argv) {
  return ChildProcess(std::move(argv)).Finish();
}
