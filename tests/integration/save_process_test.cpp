// SPDX-License-Identifier: MIT
// Save's failures that need a process of its own, run by the helper program: a full disk, a
// kill half way through, and permission bits as another user meets them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "datafile/data_file_test.h"
#include "datafile/datafile.h"
#include "support/case_name.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace datafile_test;

// ---------------------------------------------------------------------------------------
// Failures that need a process of their own: a full disk, and permission bits (which do not
// stop root, so a test running as root has the helper drop to another user first).

ProcessResult RunHelper(std::vector<std::string> args) {
  args.insert(args.begin(), TARVIK_DATAFILE_HELPER);
  return RunProcess(std::move(args));
}

// The options that make the helper an unprivileged user.
std::vector<std::string> AsUnprivilegedUser() {
  if (::geteuid() != 0) return {};
  return {"--uid=65534"};  // nobody
}

struct FullDiskCase {
  const char* name;
  bool old_file;
  const char* limit;
  bool tmpfile = true;  // false: as on a file system without O_TMPFILE
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public DataFile, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, SaveReportsStreamWriteErrorAndKeepsThePreviousFile) {
  const std::string old = Block("1.5") + std::string(300, 'x') + "\r\n";
  if (GetParam().old_file) WriteFile(kFileName, old);
  const auto before = Snapshot(".");

  std::vector<std::string> args = {"--fsize-limit="s + GetParam().limit, "save", "12.5"};
  if (!GetParam().tmpfile) args.insert(args.begin(), "--no-tmpfile");
  const auto r = RunHelper(std::move(args));

  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.output, "EWriteError: Stream write error\n") << r.errors;
  EXPECT_EQ(Snapshot("."), before) << "the old file intact, no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDisk,
                         ::testing::Values(FullDiskCase{"PartWrittenOverOldFile", true, "100"},
                                           FullDiskCase{"NothingWrittenOverOldFile", true, "0"},
                                           FullDiskCase{"PartWrittenNoOldFile", false, "100"},
                                           FullDiskCase{"NoTmpfileOverOldFile", true, "100", false},
                                           FullDiskCase{"NoTmpfileNoOldFile", false, "100", false}),
                         NameField());

class KilledSave : public DataFile, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledSave, LeavesNothingButTheOldFile) {
  // The kernel kills the helper at the write that crosses the size limit, half way through
  // the new contents: nothing of them may remain under any name.
  if (GetParam()) WriteFile(kFileName, Block("1.5"));
  const auto before = Snapshot(".");

  const auto r = RunHelper({"--fsize-kill=100", "save", "12.5"});

  EXPECT_EQ(r.exit_code, 128 + SIGXFSZ) << r.output << r.errors;
  EXPECT_EQ(Snapshot("."), before);
}

INSTANTIATE_TEST_SUITE_P(OldFile, KilledSave, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "OverOldFile" : "NoOldFile"; });

// Save of a file with a second hard link overwrites it in place, keeping a copy of the old
// contents beside it meanwhile. Killed at any step, it leaves the file with its old or its
// new contents, both names alike, and any copy left beside it holds the whole old contents.
TEST_F(DataFile, InPlaceSaveKilledAtEachStepLeavesNoPartialCopy) {
  const std::string old = Block("1.5");
  const std::string saved = Block("12.5");
  for (const std::string step : {"copy-made", "copy-written", "copy-named", "overwritten"}) {
    SCOPED_TRACE(step);
    for (const auto& [name, _] : Snapshot(".")) ASSERT_EQ(::unlink(name.c_str()), 0);
    WriteFile(kFileName, old);
    ASSERT_EQ(::link(kFileName, "other"), 0);

    const auto r = RunHelper({"--kill-at=" + step, "save", "12.5"});

    EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.output << r.errors;
    auto after = Snapshot(".");
    const std::string in_file = after[kFileName];
    EXPECT_TRUE(in_file == "file:" + old || in_file == "file:" + saved) << in_file;
    EXPECT_EQ(after["other"], in_file);
    after.erase(kFileName);
    after.erase("other");
    EXPECT_LE(after.size(), 1U);
    for (const auto& [name, contents] : after) EXPECT_EQ(contents, "file:" + old) << name;
  }
}

TEST_F(DataFile, WithoutTmpfileSaveWritesAHiddenFileThatOnlyACrashLeaves) {
  // A Save that goes through leaves the new file alone.
  auto r = RunHelper({"--no-tmpfile", "save", "1.5"});
  ASSERT_EQ(r.output, "ok\n") << r.errors;
  const auto saved = Snapshot(".");
  EXPECT_EQ(saved, (std::map<std::string, std::string>{{kFileName, "file:" + Block("1.5")}}));

  // Killed in the middle, Save leaves its ".part" file beside the old one, which is intact.
  r = RunHelper({"--no-tmpfile", "--fsize-kill=100", "save", "12.5"});
  EXPECT_EQ(r.exit_code, 128 + SIGXFSZ) << r.output << r.errors;
  auto after = Snapshot(".");
  EXPECT_EQ(after[kFileName], "file:" + Block("1.5"));
  after.erase(kFileName);
  ASSERT_EQ(after.size(), 1U) << "one file beside the old one";
  const std::string left = after.begin()->first;
  const std::string prefix = "."s + kFileName + ".";  // and eight random characters
  EXPECT_EQ(left.rfind(prefix, 0), 0U) << left;
  EXPECT_EQ(left.size(), prefix.size() + 8 + 5) << left;
  // Never the name of the copy of the old contents, which is always whole.
  EXPECT_EQ(left.substr(left.size() - 5), ".part") << left;
}

TEST_F(DataFile, HelperSavesWhenNothingStandsInTheWay) {
  // The counterpart of the failures below: the same user, the same folder, a writable file.
  ASSERT_EQ(::chmod(".", 0777), 0);
  WriteFile(kFileName, "old\r\n");
  ASSERT_EQ(::chmod(kFileName, 0666), 0);
  const auto r = RunHelper([] {
    auto args = AsUnprivilegedUser();
    args.insert(args.end(), {"save", "7"});
    return args;
  }());
  EXPECT_EQ(r.output, "ok\n") << r.errors;
  EXPECT_EQ(ReadFile(kFileName), Block("7"));
}

TEST_F(DataFile, ReadOnlyFileIsNotReplacedEvenInAWritableFolder) {
  ASSERT_EQ(::chmod(".", 0777), 0);
  WriteFile(kFileName, "old\r\n");
  ASSERT_EQ(::chmod(kFileName, 0444), 0);
  auto args = AsUnprivilegedUser();
  args.insert(args.end(), {"save", "7"});
  const auto before = Snapshot(".");
  const auto r = RunHelper(args);
  EXPECT_EQ(r.output, "EFCreateError: " + kCreateError + "\n") << r.errors;
  EXPECT_EQ(Snapshot("."), before);
  EXPECT_EQ(ModeOf(kFileName), 0444u);
}

TEST_F(DataFile, ReadOnlyFolderGetsNoFile) {
  ASSERT_EQ(::chmod(".", 0555), 0);
  auto args = AsUnprivilegedUser();
  args.insert(args.end(), {"save", "7"});
  const auto r = RunHelper(args);
  EXPECT_EQ(r.output, "EFCreateError: " + kCreateError + "\n") << r.errors;
  EXPECT_TRUE(Snapshot(".").empty());
}

}  // namespace
