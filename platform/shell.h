// Hands a file to the desktop's associated application.
#pragma once

#include <string>

namespace platform {

// Starts xdg-open with the absolute path as its one argument, detached; no shell is
// involved. The outcome is ignored and nothing is reported, not even a missing xdg-open.
void ShellOpen(const std::string& absolute_path);

}  // namespace platform
