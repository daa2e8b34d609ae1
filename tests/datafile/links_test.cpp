// SPDX-License-Identifier: MIT
// Symbolic links on the way to the data file: followed where they lead, and not where
// another user could have planted or swapped them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "base/exceptions.h"
#include "datafile/data_file_test.h"
#include "datafile/datafile.h"
#include "safefile/test_seam.h"
#include "support/case_name.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace datafile_test;

constexpr uid_t kFolderOwner = 65533;

struct LinkCase {
  const char* name;
  bool target_exists;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SymbolicLink : public DataFile, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymbolicLink, KeepsPointingWhereItDid) {
  const LinkCase& c = GetParam();
  ASSERT_EQ(::mkdir("real", 0777), 0);
  if (c.target_exists) WriteFile("real/data.txt", "old\r\n");
  // Two links in a row, the second relative to its own folder.
  ASSERT_EQ(::symlink("real/step", kFileName), 0);
  ASSERT_EQ(::symlink("data.txt", "real/step"), 0);

  datafile::Save("3.5");

  EXPECT_EQ(fs::read_symlink(kFileName), "real/step");
  EXPECT_EQ(fs::read_symlink("real/step"), "data.txt");
  EXPECT_EQ(ReadFile("real/data.txt"), Block("3.5"));
  EXPECT_EQ(Snapshot("real").size(), 2u) << "the link and the file, no temporary file";
  ExpectFields(datafile::ReadBack(kAnyLength), F("3.5 ", " 3.5"));
}

INSTANTIATE_TEST_SUITE_P(Targets, SymbolicLink,
                         ::testing::Values(LinkCase{"ExistingTarget", true},
                                           LinkCase{"DanglingTarget", false}),
                         NameField());

// A link planted in a shared sticky folder, such as /tmp, is followed only where the
// kernel's protected-symlinks rule would follow it, whatever the machine's setting. Links
// of other owners need root to make: those cases are skipped for other users.
struct SharedFolderCase {
  const char* name;
  mode_t folder_mode;
  uid_t folder_owner;  // 0: the running user
  uid_t link_owner;    // 0: the running user
  bool followed;
};
void PrintTo(const SharedFolderCase& c, std::ostream* os) { *os << c.name; }

class SharedFolderLink : public DataFile, public ::testing::WithParamInterface<SharedFolderCase> {};

TEST_P(SharedFolderLink, IsFollowedOnlyWhereTheKernelRuleAllows) {
  const SharedFolderCase& c = GetParam();
  const uid_t me = ::geteuid();
  const uid_t folder_owner = c.folder_owner != 0 ? c.folder_owner : me;
  const uid_t link_owner = c.link_owner != 0 ? c.link_owner : me;
  if ((folder_owner != me || link_owner != me) && me != 0) GTEST_SKIP() << "needs root to give files away";

  ASSERT_EQ(::mkdir("private", 0700), 0);
  const std::string secret = dir_ + "/private/secret.txt";
  const std::string secret_bytes = "my data, 1\r\n";
  WriteFile(secret, secret_bytes);
  ASSERT_EQ(::mkdir("shared", 0777), 0);
  ASSERT_EQ(::chmod("shared", c.folder_mode), 0);
  ASSERT_EQ(::symlink(secret.c_str(), ("shared/"s + kFileName).c_str()), 0);
  ASSERT_EQ(::lchown(("shared/"s + kFileName).c_str(), link_owner, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::chown("shared", folder_owner, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::chdir("shared"), 0);

  if (c.followed) {
    ExpectFields(datafile::ReadBack(kAnyLength), F("my data", " 1"));
    datafile::Save("2.5");
    EXPECT_EQ(ReadFile(secret), Block("2.5"));
    EXPECT_EQ(fs::read_symlink(kFileName), secret);
  } else {
    EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing");
    EXPECT_THROWS_MESSAGE(base::EFCreateError, datafile::Save("2.5"), kCreateError)
        << "Save wrote through another user's link";
    EXPECT_EQ(ReadFile(secret), secret_bytes);
  }
  EXPECT_EQ(Snapshot(dir_ + "/private").size(), 1u) << "no temporary file beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SharedFolderLink,
    ::testing::Values(
        SharedFolderCase{"AnotherUsersLinkInStickyFolder", 01777, 0, kOther, false},
        SharedFolderCase{"AnotherUsersLinkInForeignStickyFolder", 01777, kFolderOwner, kOther, false},
        SharedFolderCase{"OwnLinkInStickyFolder", 01777, 0, 0, true},
        SharedFolderCase{"OwnLinkInForeignStickyFolder", 01777, kFolderOwner, 0, true},
        SharedFolderCase{"FolderOwnersLinkInStickyFolder", 01777, kFolderOwner, kFolderOwner, true},
        SharedFolderCase{"AnotherUsersLinkInFolderNotSticky", 0777, 0, kOther, true},
        SharedFolderCase{"AnotherUsersLinkInStickyFolderNotWorldWritable", 01775, 0, kOther, true}),
    NameField());

// Another user swaps a folder on the way to the file for a link to the running user's own
// files, in the moment between the check of that folder and its opening. The running user's
// own link leads into that folder: ~/PointCommaTest.TXT -> shared/drop/PointCommaTest.TXT.
// The swapped-in link is not followed: Save refuses and Read Back finds nothing, and the
// user's own file stays as it was.
class SwappedFolder : public DataFile, public ::testing::WithParamInterface<bool> {
 protected:
  static void SwapDrop(const std::string& part) {
    if (part != "drop" || swapped_) return;
    swapped_ = true;
    ASSERT_EQ(::rename(drop_.c_str(), (drop_ + ".moved").c_str()), 0);
    ASSERT_EQ(::symlink(home_.c_str(), drop_.c_str()), 0);
    ASSERT_EQ(::lchown(drop_.c_str(), kOther, kOther), 0);
  }
  void TearDown() override {
    safefile::test_seam::SetAfterCheck(nullptr);
    DataFile::TearDown();
  }

  static inline std::string home_, drop_;
  static inline bool swapped_ = false;
};

TEST_P(SwappedFolder, IsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const bool save = GetParam();
  home_ = dir_ + "/home";
  drop_ = dir_ + "/shared/drop";
  swapped_ = false;
  ASSERT_EQ(::mkdir("home", 0700), 0);
  WriteFile("home/"s + kFileName, Block("7"));
  ASSERT_EQ(::mkdir("shared", 0777), 0);
  ASSERT_EQ(::chmod("shared", 01777), 0);
  ASSERT_EQ(::mkdir(drop_.c_str(), 0755), 0);
  WriteFile(drop_ + "/" + kFileName, Block("1"));
  ASSERT_EQ(::chown((drop_ + "/" + kFileName).c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chown(drop_.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::symlink(("shared/drop/"s + kFileName).c_str(), kFileName), 0);
  const auto home_before = Snapshot(home_);

  safefile::test_seam::SetAfterCheck(&SwapDrop);
  if (save) {
    EXPECT_THROWS_MESSAGE(base::EFCreateError, datafile::Save("2.5"), kCreateError)
        << "Save wrote through the swapped-in link";
  } else {
    EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "Read Back read through the link";
  }
  safefile::test_seam::SetAfterCheck(nullptr);

  EXPECT_TRUE(swapped_) << "the seam never saw the folder";
  EXPECT_EQ(Snapshot(home_), home_before) << "the user's file as it was, no temporary file beside it";
  EXPECT_EQ(ReadFile(drop_ + ".moved/" + kFileName), Block("1"));
}

INSTANTIATE_TEST_SUITE_P(Operations, SwappedFolder, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "Save" : "ReadBack"; });

}  // namespace
