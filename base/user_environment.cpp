// SPDX-License-Identifier: MIT
#include "base/user_environment.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace base {
namespace {

// The user's values of the variables that the program changed: nothing for one unset.
std::map<std::string, std::optional<std::string>, std::less<>>& UserValues() {
  static std::map<std::string, std::optional<std::string>, std::less<>> values;
  return values;
}

}  // namespace

void SetOwnEnv(const char* name, const std::string& value) {
  auto& users = UserValues();
  if (users.find(name) == users.end()) {
    const char* current = std::getenv(name);
    users.emplace(name, current != nullptr ? std::optional<std::string>(current) : std::nullopt);
  }
  setenv(name, value.c_str(), 1);
}

void RestoreUserEnv(const char* name) {
  auto& users = UserValues();
  const auto found = users.find(name);
  if (found == users.end()) return;
  if (found->second)
    setenv(name, found->second->c_str(), 1);
  else
    unsetenv(name);
  users.erase(found);
}

std::vector<std::string> UserEnvironment() {
  const auto& users = UserValues();
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // An entry without "=" is no variable that the program changed: it goes on as it is.
    if (users.find(text.substr(0, text.find('='))) != users.end()) continue;
    entries.emplace_back(text);
  }
  for (const auto& [name, value] : users) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

}  // namespace base
