// SPDX-License-Identifier: MIT
// Test seams, for tests only: the program never installs them.
//
// Save and Read Back resolve the file's path one part at a time, checking each part before
// they open it. Another user who changes the file system in that moment is what the
// resolution has to withstand; a test makes that change through a hook, at exactly that
// moment, without relying on timing. A second hook sees every temporary or backup file the
// moment it is created, before anything else is done to it, so that a test can check the
// mode it was created with. A third marks the steps of an overwrite in place, so that a
// test can kill the process at each of them.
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

// Called with the name of each step of an overwrite in place as it is reached:
// "copy-made" (the copy of the old contents exists, still empty and without a name),
// "copy-written" (it holds the old contents, on disk, still without its name), "copy-named"
// (it has its hidden name beside the file, and the folder is on disk), "overwritten" (the
// new contents are in the file, on disk, and the copy not yet removed). A replacement has one
// step: "new-named" (the new contents, complete and on disk, have their ".part" name beside
// the file and are about to be renamed over it).
using AtStep = void (*)(const char* step);

// Installs the hook; nullptr removes it.
void SetAtStep(AtStep hook);

// Calls the installed hook, if any.
void Step(const char* step);

}  // namespace safefile::test_seam
