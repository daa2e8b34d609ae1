// A test seam, for tests only: the program never installs it.
//
// Save and Read Back resolve the data file's path one part at a time, checking each part
// before they open it. Another user who changes the file system in that moment is what the
// resolution has to withstand; a test makes that change through this hook, at exactly that
// moment, without relying on timing.
#pragma once

#include <string>

namespace datafile::test_seam {

// Called with the name of each part of the path once it has been checked and before it is
// opened.
using AfterCheck = void (*)(const std::string& part);

// Installs the hook; nullptr removes it.
void SetAfterCheck(AfterCheck hook);

}  // namespace datafile::test_seam
