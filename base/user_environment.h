// SPDX-License-Identifier: MIT
// The environment as the user gave it, kept for the programs that the program starts. The
// program changes a few variables of its own environment while it starts, for the libraries
// that read them (a bus address that leads nowhere, the Qt platform); a program that it
// starts later (the desktop's editor, say) is the user's and gets the user's values back,
// set or unset as they were. No Qt here.
#pragma once

#include <string>
#include <vector>

namespace base {

// Sets the variable `name` of this process to `value`, remembering the user's value (or
// that it was unset) the first time the variable is changed. Like setenv(), it must not
// race with another thread's reading of the environment.
void SetOwnEnv(const char* name, const std::string& value);

// Puts the user's value of `name` back into this process's environment (set or unset as it
// was), and forgets the change; nothing when SetOwnEnv never changed it.
void RestoreUserEnv(const char* name);

// This process's environment, as "NAME=value" entries, with every variable that SetOwnEnv
// changed given back its user's value (or left out where the user had not set it): the
// environment for a program that the user's request starts.
std::vector<std::string> UserEnvironment();

}  // namespace base
