// What many tests need, written once:
//
// - EXPECT_THROWS_MESSAGE(Type, statement, message): the statement throws an exception of
//   that class (or a subclass) whose message is exactly `message`;
// - EnvGuard: sets or clears environment variables and puts back what they were;
// - RunProcess: runs a program with arguments, its standard output captured;
// - HandlerTest: a fixture with the handlers of the main window over the fake window.
//
// Table cases get readable test names and printouts from case_name.h.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_window.h"
#include "platform/exceptions.h"
#include "platform/posix.h"
#include "window/tform1.h"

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
  } catch (const platform::Exception& e) {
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

 private:
  void Save(const char* name) {
    if (saved_.count(name) != 0) return;
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// How a process ended and what it wrote on standard output.
struct ProcessResult {
  int exit_code = -1;  // 128 + the signal's number for a process that a signal ended
  std::string output;
};

// Runs `argv[0]` (a path) with the arguments and the current environment, its standard
// error shared with the test's, and waits for it.
inline ProcessResult RunProcess(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  ProcessResult result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  platform::UniqueFd read_end(out[0]);
  platform::UniqueFd write_end(out[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  write_end.Reset();
  if (rc != 0) return result;
  char buffer[4096];
  ssize_t n;
  while ((n = platform::RetryOnEintr([&] { return ::read(read_end.get(), buffer, sizeof buffer); })) > 0)
    result.output.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  platform::RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The main window's handlers over the fake window.
class HandlerTest : public ::testing::Test {
 protected:
  FakeWindow window;
  TForm1 form{window};
};
