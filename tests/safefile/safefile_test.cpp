// SPDX-License-Identifier: MIT
// Writing one file safely: what Save keeps of the file it writes (owner, group, mode, ACL,
// extended attributes, links), where it replaces the file and where it overwrites it in
// place, and what the temporary and backup files beside it are made with. Real files in a
// fresh temporary folder; ACLs and attributes set and read by the system's own tools
// (setfacl, getfacl, setfattr, getfattr); another user through the helper.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "safefile/safefile.h"
#include "support/case_name.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

constexpr const char* kName = "data.txt";
constexpr uid_t kOther = 65534;  // nobody, and the group nogroup
const std::string kNew = "new contents\r\n";

ProcessResult RunHelper(std::vector<std::string> args) {
  args.insert(args.begin(), TARVIK_DATAFILE_HELPER);
  return RunProcess(std::move(args));
}

void RunTool(std::vector<std::string> command) {
  const auto r = RunProcess(std::move(command));
  ASSERT_EQ(r.exit_code, 0) << r.errors;
}

// What the system's tools say of a file besides its contents: its ACL and every extended
// attribute (the ACL's own included).
std::string AttributesOf(const std::string& path) {
  return RunProcess({"/usr/bin/getfacl", "--omit-header", path}).output +
         RunProcess({"/usr/bin/getfattr", "--absolute-names", "--dump", "--match=-", path}).output;
}

struct stat StatusOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class SafeFile : public TempFolderTest {};

// ---------------------------------------------------------------------------------------
// The ACL and the extended attributes stay as they were.

struct AttributeCase {
  const char* name;
  std::vector<std::vector<std::string>> arrange;  // commands run in the folder, in order
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class Attributes : public SafeFile, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(Attributes, AreKept) {
  WriteFile(kName, "old\r\n");
  ASSERT_EQ(::chmod(kName, 0640), 0);
  for (const auto& command : GetParam().arrange) RunTool(command);
  const std::string before = AttributesOf(kName);
  const mode_t mode = ModeOf(kName);  // its group bits: the ACL's mask, where it has one
  ASSERT_NE(before, "");

  safefile::Write(kName, kNew);

  EXPECT_EQ(AttributesOf(kName), before);
  EXPECT_EQ(ModeOf(kName), mode);
  EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{kName, "file:" + kNew}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Attributes,
    ::testing::Values(
        // The group's bits of the mode hold the ACL's mask: lose the ACL and the group may
        // read what it denied.
        AttributeCase{"AclThatDeniesTheGroup", {{"/usr/bin/setfacl", "-m", "u:nobody:r,g::-", kName}}},
        AttributeCase{"UserAttribute",
                      {{"/usr/bin/setfattr", "-n", "user.origin", "-v", "scanner 7", kName}}},
        AttributeCase{"AclAndAttributes",
                      {{"/usr/bin/setfacl", "-m", "u:nobody:rw,g:nogroup:r", kName},
                       {"/usr/bin/setfattr", "-n", "user.a", "-v", "1", kName},
                       {"/usr/bin/setfattr", "-n", "user.b", "-v", "0x00ff", kName}}},
        // A file without an ACL in a folder whose default ACL a new file would inherit.
        AttributeCase{"NoAclInAFolderWithADefaultAcl",
                      {{"/usr/bin/setfacl", "-d", "-m", "u:nobody:rw", "."}}}),
    NameField());

// ---------------------------------------------------------------------------------------
// Links: every name of the file sees the new contents.

TEST_F(SafeFile, EveryHardLinkSeesTheNewContents) {
  WriteFile(kName, "old\r\n");
  ASSERT_EQ(::link(kName, "other"), 0);
  const ino_t inode = StatusOf(kName).st_ino;

  safefile::Write(kName, kNew);

  EXPECT_EQ(StatusOf(kName).st_ino, inode) << "the same file, written in place";
  EXPECT_EQ(StatusOf(kName).st_nlink, 2u);
  EXPECT_EQ(Snapshot("."),
            (std::map<std::string, std::string>{{kName, "file:" + kNew}, {"other", "file:" + kNew}}))
      << "both names, no copy of the old contents left beside them";
}

// Overwriting in place: a failure leaves the old contents in the file, a crash leaves them
// beside it. A crash at any step leaves at most one copy, and a copy always holds the whole
// old contents; only without O_TMPFILE may a crash during the copy leave its staging file
// (".part"), which is never taken for the copy.
enum class InFile { kOldContents, kNewContents, kPartOfNew };  // what the file holds after the write

struct InPlaceCase {
  const char* name;
  std::size_t old_size;
  std::vector<std::string> options;
  int exit_code;
  InFile in_file;
  int copies;       // hidden files ".data.txt.xxxxxxxx" left, each with the old contents
  int staging = 0;  // staging files ".data.txt.xxxxxxxx.part" left
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> NoTmpfileKillAt(const char* step) { return {"--no-tmpfile", "--kill-at="s + step}; }

class InPlaceFailure : public SafeFile, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlaceFailure, KeepsTheOldContents) {
  const InPlaceCase& c = GetParam();
  const std::string old(c.old_size, 'o');
  const std::string written(300, 'n');
  WriteFile(kName, old);
  ASSERT_EQ(::link(kName, "other"), 0);

  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"write", kName, written});
  const auto r = RunHelper(args);

  EXPECT_EQ(r.exit_code, c.exit_code) << r.output << r.errors;
  if (c.exit_code == 1) {
    EXPECT_EQ(r.output, "EWriteError: Stream write error\n");
  }
  auto after = Snapshot(".");
  EXPECT_EQ(after["other"], after[kName]) << "both names of one file";
  if (c.in_file != InFile::kPartOfNew) {
    EXPECT_EQ(after[kName], "file:" + (c.in_file == InFile::kNewContents ? written : old));
  }
  after.erase(kName);
  after.erase("other");
  int copies = 0;
  int staging = 0;
  for (const auto& [name, contents] : after) {
    const std::string prefix = ".data.txt.";  // and eight random characters
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    if (name.size() == prefix.size() + 8 + 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
      ++staging;
      continue;
    }
    ++copies;
    EXPECT_EQ(name.size(), prefix.size() + 8) << name;
    EXPECT_EQ(contents, "file:" + old) << name << " holds the whole old contents";
  }
  EXPECT_EQ(copies, c.copies);
  EXPECT_EQ(staging, c.staging);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, InPlaceFailure,
    ::testing::Values(
        // The copy of the old contents cannot be made: the file is not touched.
        InPlaceCase{"CopyFails", 200, {"--fsize-limit=100"}, 1, InFile::kOldContents, 0},
        // The new contents cannot be written: the old ones are put back from the copy.
        InPlaceCase{"NewContentsFail", 50, {"--fsize-limit=150"}, 1, InFile::kOldContents, 0},
        // Killed half way through the new contents: the copy stays for the user.
        InPlaceCase{"KilledWhileWriting", 50, {"--fsize-kill=150"}, 128 + SIGXFSZ, InFile::kPartOfNew, 1},
        // Killed at each step of the copy: before it holds anything, once it holds the old
        // contents but has no name yet, once named, once the new contents are in place.
        InPlaceCase{
            "KilledBeforeCopying", 50, {"--kill-at=copy-made"}, 128 + SIGKILL, InFile::kOldContents, 0},
        InPlaceCase{
            "KilledBeforeNaming", 50, {"--kill-at=copy-written"}, 128 + SIGKILL, InFile::kOldContents, 0},
        InPlaceCase{"KilledOnceNamed", 50, {"--kill-at=copy-named"}, 128 + SIGKILL, InFile::kOldContents, 1},
        InPlaceCase{
            "KilledOnceOverwritten", 50, {"--kill-at=overwritten"}, 128 + SIGKILL, InFile::kNewContents, 1},
        // Without O_TMPFILE the copy is made under its staging name and renamed once complete.
        InPlaceCase{"NoTmpfileKilledBeforeCopying", 50, NoTmpfileKillAt("copy-made"), 128 + SIGKILL,
                    InFile::kOldContents, 0, 1},
        InPlaceCase{"NoTmpfileKilledBeforeNaming", 50, NoTmpfileKillAt("copy-written"), 128 + SIGKILL,
                    InFile::kOldContents, 0, 1},
        InPlaceCase{"NoTmpfileKilledOnceNamed", 50, NoTmpfileKillAt("copy-named"), 128 + SIGKILL,
                    InFile::kOldContents, 1},
        InPlaceCase{"NoTmpfileSaved", 50, {"--no-tmpfile"}, 0, InFile::kNewContents, 0}),
    NameField());

// A replacement killed just before the new contents take the file's name leaves the file as
// it was and the new contents under a ".part" name, with O_TMPFILE and without: never a
// hidden file that could be taken for the copy of the old contents.
struct ReplaceKilledCase {
  const char* name;
  bool old_file;  // whether a file is there to be replaced
  std::vector<std::string> options;
};
void PrintTo(const ReplaceKilledCase& c, std::ostream* os) { *os << c.name; }

class ReplaceKilled : public SafeFile, public ::testing::WithParamInterface<ReplaceKilledCase> {};

TEST_P(ReplaceKilled, LeavesOnlyAPartFile) {
  const ReplaceKilledCase& c = GetParam();
  if (c.old_file) WriteFile(kName, "old\r\n");
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--kill-at=new-named", "write", kName, kNew});
  const auto r = RunHelper(args);

  EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.output << r.errors;
  auto after = Snapshot(".");
  if (c.old_file) {
    EXPECT_EQ(after[kName], "file:old\r\n");
  }
  after.erase(kName);
  ASSERT_EQ(after.size(), 1u) << "the new contents, under their name of a part";
  const std::string& left = after.begin()->first;
  const std::string prefix = ".data.txt.";
  EXPECT_EQ(left.rfind(prefix, 0), 0u) << left;
  EXPECT_EQ(left.size(), prefix.size() + 8 + 5) << left;
  EXPECT_EQ(left.substr(left.size() - 5), ".part") << left;
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceKilled,
                         ::testing::Values(ReplaceKilledCase{"Replaced", true, {}},
                                           ReplaceKilledCase{"ReplacedNoTmpfile", true, {"--no-tmpfile"}},
                                           ReplaceKilledCase{"New", false, {}},
                                           ReplaceKilledCase{"NewNoTmpfile", false, {"--no-tmpfile"}}),
                         NameField());

// ---------------------------------------------------------------------------------------
// Owner and group: root's Save hands no file to root, and a user may save a file that is
// writable to them wherever it lies.

TEST_F(SafeFile, RootKeepsTheOwnerOfAUsersFileAndTheUserCanSaveAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ASSERT_EQ(::mkdir("home", 0755), 0);
  const std::string file = "home/"s + kName;
  WriteFile(file, "old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chown("home", kOther, kOther), 0);

  safefile::Write(file, kNew);

  const struct stat st = StatusOf(file);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(st.st_gid, kOther);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFile(file), kNew);

  ASSERT_EQ(::chdir("home"), 0);
  const auto r = RunHelper({"--uid=" + std::to_string(kOther), "write", kName, "again"});
  EXPECT_EQ(r.output, "ok\n") << r.errors;
  EXPECT_EQ(ReadFile(kName), "again");
}

struct ForeignFileCase {
  const char* name;
  mode_t folder_mode;  // the folder is root's
};
void PrintTo(const ForeignFileCase& c, std::ostream* os) { *os << c.name; }

class ForeignFile : public SafeFile, public ::testing::WithParamInterface<ForeignFileCase> {};

// Root's file, writable to the group nogroup, saved by a member of that group: written in
// place, whether or not the folder lets the user make files.
TEST_P(ForeignFile, GroupWritableFileIsSavedAndStaysItsOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ASSERT_EQ(::mkdir("shared", 0755), 0);
  ASSERT_EQ(::chmod("shared", GetParam().folder_mode), 0);
  const std::string file = "shared/"s + kName;
  WriteFile(file, "old\r\n");
  ASSERT_EQ(::chown(file.c_str(), 0, kOther), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  ASSERT_EQ(::chdir("shared"), 0);

  const auto r = RunHelper({"--uid=" + std::to_string(kOther), "write", kName, kNew});

  EXPECT_EQ(r.output, "ok\n") << r.errors;
  const struct stat st = StatusOf(kName);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, kOther);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{kName, "file:" + kNew}}));
}

INSTANTIATE_TEST_SUITE_P(Folders, ForeignFile,
                         ::testing::Values(ForeignFileCase{"FolderTheUserCannotWrite", 0755},
                                           ForeignFileCase{"FolderTheUserMayWrite", 0777},
                                           ForeignFileCase{"StickyFolder", 01777}),
                         NameField());

// ---------------------------------------------------------------------------------------
// Temporary and backup files are born narrow: where the file system has no O_TMPFILE the
// new contents have a name from the start, and no one else may open that file.

struct CreatedModeCase {
  const char* name;
  mode_t old_mode;  // 0: no old file
  bool hard_link;   // a second name: written in place after a backup copy
  const char* created;
  mode_t final_mode;
};
void PrintTo(const CreatedModeCase& c, std::ostream* os) { *os << c.name; }

class CreatedMode : public SafeFile, public ::testing::WithParamInterface<CreatedModeCase> {};

TEST_P(CreatedMode, IsNeverWiderThanTheFile) {
  const CreatedModeCase& c = GetParam();
  if (c.old_mode != 0 && (c.old_mode & 0200) == 0 && ::geteuid() != 0) GTEST_SKIP() << "needs root";
  if (c.old_mode != 0) {
    WriteFile(kName, "old\r\n");
    ASSERT_EQ(::chmod(kName, c.old_mode), 0);
    if (c.hard_link) {
      ASSERT_EQ(::link(kName, "other"), 0);
    }
  }
  const mode_t umask = ::umask(022);
  const auto r = RunHelper({"--no-tmpfile", "--print-created", "write", kName, kNew});
  ::umask(umask);

  EXPECT_EQ(r.output, "created "s + c.created + "\nok\n") << r.errors;
  EXPECT_EQ(ModeOf(kName), c.final_mode);
  EXPECT_EQ(ReadFile(kName), kNew);
}

INSTANTIATE_TEST_SUITE_P(Files, CreatedMode,
                         ::testing::Values(CreatedModeCase{"NoOldFile", 0, false, "0600", 0644},
                                           CreatedModeCase{"OpenToAll", 0666, false, "0600", 0666},
                                           CreatedModeCase{"OwnerAlone", 0600, false, "0600", 0600},
                                           CreatedModeCase{"OwnerMayOnlyRead", 0440, false, "0400", 0440},
                                           CreatedModeCase{"BackupOfALinkedFile", 0640, true, "0600", 0640}),
                         NameField());

}  // namespace
