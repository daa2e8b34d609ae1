// SPDX-License-Identifier: MIT
// Hands a file to the desktop's associated application.
#pragma once

#include <string>

namespace shell {

// Starts xdg-open with the path as its one argument, as a process of its own in a session of
// its own, with its standard streams on /dev/null and the current folder as its working
// folder (against which a relative path resolves), and the user's environment
// (base::UserEnvironment); no shell is involved and the path's bytes reach it unchanged.
// The outcome is ignored and nothing is reported, not even a missing xdg-open.
void ShellOpen(const std::string& path);

}  // namespace shell
