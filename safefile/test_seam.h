// Test seams, for tests only: the program never installs them.
//
// Save and Read Back resolve the file's path one part at a time, checking each part before
// they open it. Another user who changes the file system in that moment is what the
// resolution has to withstand; a test makes that change through a hook, at exactly that
// moment, without relying on timing. A second hook sees every temporary or backup file the
// moment it is created, before anything else is done to it, so that a test can check the
// mode it was created with.
#pragma once

#include <string>

namespace safefile::test_seam {

// Called with the name of each part of the path once it has been checked and before it is
// opened.
using AfterCheck = void (*)(const std::string& part);

// Installs the hook; nullptr removes it.
void SetAfterCheck(AfterCheck hook);

// Called with the descriptor of each temporary or backup file right after it was created.
using AfterCreate = void (*)(int fd);

// Installs the hook; nullptr removes it.
void SetAfterCreate(AfterCreate hook);

}  // namespace safefile::test_seam
