// SPDX-License-Identifier: MIT
// Save: the six lines byte for byte, the entries it refuses, the places where a create
// would fail, and the mode and owner that the replacement keeps.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "base/exceptions.h"
#include "datafile/data_file_test.h"
#include "datafile/datafile.h"
#include "support/case_name.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace datafile_test;

// ---------------------------------------------------------------------------------------
// Save writes six lines; Read Back takes the fields of the last one.

struct RoundTripCase {
  std::string entry;
  std::size_t size;
  std::string first;
  std::string second;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class SaveAndReadBack : public DataFile, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SaveAndReadBack, WritesTheLayoutByteForByteAndReadsItsDataLine) {
  const RoundTripCase& c = GetParam();
  // A longer file that the user edited is replaced whole.
  WriteFile(kFileName, kComments + std::string(500, 'x') + "\r\n9,9\r\n");

  datafile::Save(c.entry);

  const std::string bytes = ReadFile(kFileName);
  ASSERT_EQ(bytes.size(), c.size);
  EXPECT_EQ(bytes.substr(0, 171), kComments);
  EXPECT_EQ(bytes.substr(171), c.entry + " , " + c.entry + "\r\n");
  EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{kFileName, "file:" + bytes}}))
      << "no temporary file is left beside it";

  const auto fields = datafile::ReadBack(kAnyLength);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->first, c.first);
  EXPECT_EQ(fields->second, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SaveAndReadBack,
    ::testing::Values(RoundTripCase{"12.5", 184, "12.5 ", " 12.5"}, RoundTripCase{"", 176, " ", " "},
                      RoundTripCase{"12,5", 184, "12", "5 , 12,5"},
                      RoundTripCase{"\xE9\x81 \x9D", 184, "\xE9\x81 \x9D ", " \xE9\x81 \x9D"}));

// A ';' anywhere makes a line a comment: Save refuses to write a data line that Read Back
// would never take, and the file stays as it was.
TEST_F(DataFile, SaveRefusesAnEntryThatWouldReadBackAsAComment) {
  for (const std::string entry : {"1;5", ";", "12.5;"}) {
    WriteFile(kFileName, Block("7"));
    EXPECT_THROWS_MESSAGE(base::EWriteError, datafile::Save(entry),
                          "'" + entry + "' cannot be saved: a data line with ';' reads back as a comment");
    EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{kFileName, "file:" + Block("7")}}));
  }
  ::unlink(kFileName);
  EXPECT_THROWS_MESSAGE(base::EWriteError, datafile::Save("1;5"),
                        "'1;5' cannot be saved: a data line with ';' reads back as a comment");
  EXPECT_TRUE(Snapshot(".").empty()) << "no file made";
}

// ---------------------------------------------------------------------------------------
// Save refuses what a create-or-truncate would refuse, and leaves everything as it was.

struct CreateFailCase {
  const char* name;
  void (*arrange)();
};
void PrintTo(const CreateFailCase& c, std::ostream* os) { *os << c.name; }

class CannotCreate : public DataFile, public ::testing::WithParamInterface<CreateFailCase> {};

TEST_P(CannotCreate, SaveFailsAndChangesNothing) {
  GetParam().arrange();
  const auto before = Snapshot(".");
  EXPECT_THROWS_MESSAGE(base::EFCreateError, datafile::Save("12.5"), kCreateError);
  EXPECT_EQ(Snapshot("."), before);
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Situations, CannotCreate,
    ::testing::Values(CreateFailCase{"FolderOfThatName",
                                     [] {
                                       ASSERT_EQ(::mkdir(kFileName, 0777), 0);
                                       WriteFile(std::string(kFileName) + "/inside", "kept");
                                     }},
                      CreateFailCase{"Fifo", [] { ASSERT_EQ(::mkfifo(kFileName, 0666), 0); }},
                      CreateFailCase{"RemovedCurrentFolder",
                                     [] {
                                       ASSERT_EQ(::mkdir("gone", 0777), 0);
                                       ASSERT_EQ(::chdir("gone"), 0);
                                       ASSERT_EQ(::rmdir("../gone"), 0);
                                     }},
                      CreateFailCase{"LinkIntoMissingFolder",
                                     [] { ASSERT_EQ(::symlink("missing/data.txt", kFileName), 0); }}),
    NameField());

// ---------------------------------------------------------------------------------------
// What the replacement keeps of the file it replaces.

TEST_F(DataFile, OldFileKeepsItsModeNewFileFollowsTheUmask) {
  const mode_t saved = ::umask(027);
  datafile::Save("1");
  EXPECT_EQ(ModeOf(kFileName), 0640u) << "as a plain create, not 0600";
  ASSERT_EQ(::chmod(kFileName, 0604), 0);
  datafile::Save("2");
  EXPECT_EQ(ModeOf(kFileName), 0604u);
  ::umask(saved);
  EXPECT_EQ(ReadFile(kFileName), Block("2"));
}

// A file with set-id or sticky bits, as another user may plant it where root saves: the new
// file keeps the permission bits alone, and stays its owner's.
TEST_F(DataFile, SetIdAndStickyBitsDoNotPass) {
  const bool root = ::geteuid() == 0;
  for (const mode_t mode : {06777, 04755, 02750, 01644}) {
    WriteFile(kFileName, "old\r\n");
    if (root) {
      ASSERT_EQ(::chown(kFileName, kOther, kOther), 0);
    }
    ASSERT_EQ(::chmod(kFileName, mode), 0);  // after chown, which drops set-id bits
    ASSERT_EQ(ModeOf(kFileName), mode);
    datafile::Save("1");
    EXPECT_EQ(ModeOf(kFileName), mode & 0777) << std::oct << mode;
    struct stat st = {};
    ASSERT_EQ(::stat(kFileName, &st), 0);
    EXPECT_EQ(st.st_uid, root ? kOther : ::geteuid()) << std::oct << mode;
  }
}

}  // namespace
