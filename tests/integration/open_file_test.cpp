// SPDX-License-Identifier: MIT
// Open File: xdg-open started with the data file's path, through a stand-in on PATH that
// records what it was handed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "datafile/data_file_test.h"
#include "datafile/datafile.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace datafile_test;

// ---------------------------------------------------------------------------------------
// Open File: xdg-open with the absolute path, whatever happens.

TEST_F(DataFile, OpenFileStartsXdgOpenWithTheAbsolutePathAlone) {
  // A current folder with a blank and a byte that is no UTF-8 in its name: the path must
  // arrive as one argument, byte for byte. The started program's output goes nowhere.
  const std::string folder = "with blank \xFC";
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir("bin", 0777), 0);
  const std::string record = dir_ + "/record";
  WriteFile("bin/xdg-open",
            "#!/bin/sh\n"
            "out=$(readlink /proc/$$/fd/1)\n"
            "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; echo \"$out\"; } > '" +
                record +
                ".part'\n"
                "mv '" +
                record + ".part' '" + record + "'\n");
  ASSERT_EQ(::chmod("bin/xdg-open", 0755), 0);
  EnvGuard path("PATH", dir_ + "/bin:/usr/bin:/bin");
  ASSERT_EQ(::chdir(folder.c_str()), 0);

  datafile::OpenWithShell();  // no file there: the request goes out all the same

  // The stand-in runs detached; wait for its record.
  for (int i = 0; i < 400 && ::access(record.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(record),
            "1\n" + fs::canonical(dir_).string() + "/" + folder + "/" + kFileName + "\n/dev/null\n");
}

// Deeper than PATH_MAX no path from the root opens the file, yet Save works there: Open
// File hands xdg-open the name relative to its working folder, which is this one. The
// stand-in proves that it can open what it was handed by reading it.
TEST_F(DataFile, OpenFileWorksDeeperThanAPathCanName) {
  ASSERT_EQ(::mkdir("bin", 0777), 0);
  const std::string record = dir_ + "/record";
  WriteFile("bin/xdg-open",
            "#!/bin/sh\n"
            "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; cat -- \"$1\" || echo 'cannot open'; } "
            ">'" +
                record + ".part' 2>&1\nmv '" + record + ".part' '" + record + "'\n");
  ASSERT_EQ(::chmod("bin/xdg-open", 0755), 0);
  EnvGuard path("PATH", dir_ + "/bin:/usr/bin:/bin");

  // Twenty-five folders of 200 characters, left again at the end of the test.
  const std::string part(200, 'd');
  struct Deep {
    const std::string& part;
    int levels = 0;
    ~Deep() {
      ::unlink(kFileName);
      for (; levels > 0; --levels) {
        EXPECT_EQ(::chdir(".."), 0);
        ::rmdir(part.c_str());
      }
    }
  } deep{part};
  for (; deep.levels < 25; ++deep.levels) {
    ASSERT_EQ(::mkdir(part.c_str(), 0777), 0);
    ASSERT_EQ(::chdir(part.c_str()), 0);
  }

  datafile::Save("4.5");
  datafile::OpenWithShell();

  for (int i = 0; i < 400 && ::access(record.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(record), "1\n./"s + kFileName + "\n" + Block("4.5"));
}

TEST_F(DataFile, OpenFileWithoutXdgOpenOrCurrentFolderSaysNothing) {
  ASSERT_EQ(::mkdir("empty", 0777), 0);
  EnvGuard path("PATH", dir_ + "/empty");
  EXPECT_NO_THROW(datafile::OpenWithShell());
  ASSERT_EQ(::mkdir("gone", 0777), 0);
  ASSERT_EQ(::chdir("gone"), 0);
  ASSERT_EQ(::rmdir("../gone"), 0);
  EXPECT_NO_THROW(datafile::OpenWithShell());
}

}  // namespace
