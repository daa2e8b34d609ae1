// SPDX-License-Identifier: MIT
// Read Back: the reader's line rules on real files and through the scanner cut into pieces,
// the bound on a field's length, and what it counts as no file at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/edit_limit.h"
#include "base/exceptions.h"
#include "datafile/data_file_test.h"
#include "datafile/datafile.h"
#include "datafile/last_data_line.h"
#include "support/case_name.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

using namespace datafile_test;

// ---------------------------------------------------------------------------------------
// The reader's line rules, through a real file and through the scanner cut into pieces.

struct ReadCase {
  const char* name;
  std::string bytes;
  // nullopt means that no data line was found at all. F("", "") is another result: the last data
  // line was found and it was empty.
  std::optional<Fields> expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The first comma splits a line, so "1,2,3, 4" gives "1" and "2,3, 4"; without a comma the whole
// line goes into the second field. A NUL ends the input: text before it on its line still counts,
// but a NUL right after a line end adds no empty line. Rows with a NUL need the s suffix, since a
// std::string made from a plain literal would stop there.
const ReadCase kReadCases[] = {
    {"EmptyFile", "", std::nullopt},
    {"OnlyComments", kComments, std::nullopt},
    {"CrLf", kComments + "1.5 , 2\r\n", F("1.5 ", " 2")},
    {"LoneCr", "; c\r1,2\r", F("1", "2")},
    {"LoneLf", "; c\n1,2\n", F("1", "2")},
    {"MixedEnds", "1,2\n3,4\r5,6\r\n; c\n", F("5", "6")},
    {"NoFinalLineEnd", "; c\r\n1,2", F("1", "2")},
    {"LfCrGivesAnEmptyLine", "1,2\n\r", F("", "")},
    {"CrCrLfGivesAnEmptyLine", "1,2\r\r\n", F("", "")},
    {"EmptyLastLine", "1,2\r\n\r\n", F("", "")},
    {"OnlyALineEnd", "\r\n", F("", "")},
    {"BlankLastLine", "1,2\r\n   \r\n", F("", "   ")},
    {"NulEndsEverything", "1,2\r\n3,4\0\r\n5,6\r\n"s, F("3", "4")},
    {"NulAtLineStart",
     "1,2\r\n\0"s
     "5,6\r\n",
     F("1", "2")},
    {"NulAfterCr", "1,2\r\0\n5,6"s, F("1", "2")},
    {"NulFirst",
     "\0"s
     "1,2",
     std::nullopt},
    {"BomBeforeComment", "\xEF\xBB\xBF; c\r\n1,2\r\n", F("1", "2")},
    {"BomBeforeDataLine",
     "\xEF\xBB\xBF"
     "1,2\r\n",
     F("\xEF\xBB\xBF"
       "1",
       "2")},
    {"LastOfSeveralDataLines", "1,2\r\n3,4\r\n5,6\r\n", F("5", "6")},
    {"SemicolonAnywhereMakesAComment", "1,2\r\n3,4 ;note\r\n5;,6\r\n", F("1", "2")},
    {"NoComma", "12.5\r\n", F("", "12.5")},
    {"CommaFirst", ",5\r\n", F("", "5")},
    {"CommaLast", "5,\r\n", F("5", "")},
    {"SeveralCommas", "1,2,3, 4\r\n", F("1", "2,3, 4")},
    {"HighBytesKept", "\xE9\x81,\x9D\xFF\r\n", F("\xE9\x81", "\x9D\xFF")},
};

class Reader : public DataFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Reader, ReadBackGivesLastDataLine) {
  WriteFile(kFileName, GetParam().bytes);
  ExpectFields(datafile::ReadBack(kAnyLength), GetParam().expected);
}

// Pieces of one to four bytes put cuts inside CR LF pairs and inside the three-byte BOM, so the
// scanner has to carry its state from one Feed to the next.
TEST_P(Reader, ScannerGivesTheSameWhereverTheBytesAreCut) {
  const std::string& bytes = GetParam().bytes;
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    datafile::LastDataLineScanner scanner(kAnyLength);
    // For the empty file this loop never runs, so Finish must also answer without any Feed. substr
    // shortens the last piece to the bytes that are left.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      scanner.Feed(std::string_view(bytes).substr(at, piece));
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    ExpectFields(scanner.Finish(), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(kReadCases), NameField());

TEST_F(DataFile, ReadsALargeFileWithLinesLongerThanAReadChunk) {
  std::string bytes = kComments;
  while (bytes.size() < 700000) bytes += "1,2\r\n";
  const std::string first(300001, 'a');
  const std::string second(200003, 'b');
  bytes += first + "," + second + "\r";
  // The ';' comes only after 400000 other characters, so the reader must keep the earlier data
  // line until this line has ended.
  bytes += "\n" + std::string(400000, 'c') + ";\r\n";  // a long comment after it
  WriteFile(kFileName, bytes);
  const auto fields = datafile::ReadBack(kAnyLength);
  // Stops the test here on an empty result, which the two checks below would otherwise
  // dereference.
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->first, first);
  EXPECT_EQ(fields->second, second);
}

// ---------------------------------------------------------------------------------------
// What Read Back counts as absent.

// A field longer than the boxes can hold is reported, whatever the rest of the file holds.
TEST_F(DataFile, ReadBackRefusesAFieldLongerThanTheBound) {
  constexpr std::size_t kField = 8;
  const std::string at(kField, '1');
  const std::string over(kField + 1, '2');
  // The bound is inclusive: 8 characters pass and 9 throw. Only the last data line is judged, so
  // an 18-character line before it or a long comment after it does no harm. Without a comma the
  // text counts as the second field, and a missing line end does not spare it.
  const struct {
    const char* what;
    std::string last_lines;
    std::optional<Fields> read;  // nothing here: "Line too long"
  } cases[] = {
      {"both fields at the bound", at + "," + at + "\r\n", F(at, at)},
      {"first field over", over + ",1\r\n", std::nullopt},
      {"second field over", "1," + over + "\r\n", std::nullopt},
      {"both fields at the bound, more after the cut", at + "," + at + "\r\n" + at + "," + at + "3\r\n",
       std::nullopt},
      {"no comma, over", over + "\r\n", std::nullopt},
      {"no comma, line end missing", std::string(1000, '4'), std::nullopt},
      {"a long line before the last", over + over + "\r\n1,2\r\n", F("1", "2")},
      {"a long comment after the last", "1,2\r\n" + over + over + ";\r\n", F("1", "2")},
  };
  for (const auto& c : cases) {
    WriteFile(kFileName, kComments + c.last_lines);
    // An empty optional stands for the exception here, not for an absent result as in kReadCases.
    if (c.read) {
      ExpectFields(datafile::ReadBack(kField), c.read);
      continue;
    }
    EXPECT_THROWS_MESSAGE(base::EReadError, datafile::ReadBack(kField), "Line too long") << c.what;
  }
}

// The longest entry that the entry box takes reads back whole into the boxes, each field
// with the blank that Save puts beside it; one character more would not.
TEST_F(DataFile, LongestEntryReadsBackIntoTheBoxes) {
  // Save writes the entry, " , " and the entry again, so each field is one character longer than
  // the entry. Both halves of this test hold only while kEditMaxLength is exactly kEntryMaxLength
  // + 1.
  const std::string entry(base::kEntryMaxLength, '8');
  datafile::Save(entry);
  ExpectFields(datafile::ReadBack(base::kEditMaxLength), F(entry + " ", " " + entry));
  // Save takes the longer entry without complaint; the bound shows only on reading back.
  datafile::Save(entry + "9");
  EXPECT_THROWS_MESSAGE(base::EReadError, datafile::ReadBack(base::kEditMaxLength), "Line too long");
}

TEST_F(DataFile, ReadBackIgnoresWhatIsNoRegularFile) {
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "no file";
  ASSERT_EQ(::mkdir(kFileName, 0777), 0);
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "a folder";
  // The folder must go first, because mkfifo fails on a name that exists.
  ASSERT_EQ(::rmdir(kFileName), 0);
  // Opening a FIFO without a writer would hang the window.
  ASSERT_EQ(::mkfifo(kFileName, 0666), 0);
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "a FIFO";
}

struct MtimeCase {
  const char* name;
  int year, month, day, hour, minute, second;
  // Whether Read Back should find the data line; the file itself exists in every case.
  bool present;
};
void PrintTo(const MtimeCase& c, std::ostream* os) { *os << c.name; }

// Local time fourteen hours ahead of UTC, so that a check made in UTC gives other years.
class ModificationTime : public DataFile, public ::testing::WithParamInterface<MtimeCase> {
 protected:
  void SetUp() override {
    DataFile::SetUp();
    // POSIX counts offsets westward, so -14 lies east of UTC.
    tz_.emplace("TZ", "XST-14");
    ::tzset();
  }
  void TearDown() override {
    // The guard must go before tzset, which takes the zone from TZ as it stands at the call.
    tz_.reset();  // the machine's zone again
    ::tzset();
    DataFile::TearDown();
  }

 private:
  // Optional, so that TearDown can end the change of TZ itself instead of leaving it to the
  // fixture's destructor.
  std::optional<EnvGuard> tz_;
};

// A DOS date holds the year in seven bits counted from 1980, hence 1980 to 2107.
TEST_P(ModificationTime, ReadBackSeesOnlyFilesWithADosDate) {
  const MtimeCase& c = GetParam();
  WriteFile(kFileName, "1,2\r\n");
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so January 1980 becomes 80 and 0.
  local.tm_year = c.year - 1900;
  local.tm_mon = c.month - 1;
  local.tm_mday = c.day;
  local.tm_hour = c.hour;
  local.tm_min = c.minute;
  local.tm_sec = c.second;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  ASSERT_NE(when, static_cast<std::time_t>(-1));
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, kFileName, times, 0), 0);
  struct stat st = {};
  ASSERT_EQ(::stat(kFileName, &st), 0);
  // A file system with a narrower time range may store another time than the one asked for, and
  // the check below would then judge the wrong date.
  ASSERT_EQ(st.st_mtim.tv_sec, when) << "the file system cannot hold this time";
  ExpectFields(datafile::ReadBack(kAnyLength), c.present ? F("1", "2") : std::nullopt);
}

// Midnight at the start of 1980 is 10:00 on 31 December 1979 in UTC, and the start of 2108 is
// still 2107 there, so a check in UTC would fail both cases.
INSTANTIATE_TEST_SUITE_P(LocalTimes, ModificationTime,
                         ::testing::Values(MtimeCase{"Mid1979", 1979, 6, 15, 12, 0, 0, false},
                                           MtimeCase{"LastSecondOf1979", 1979, 12, 31, 23, 59, 59, false},
                                           MtimeCase{"FirstSecondOf1980", 1980, 1, 1, 0, 0, 0, true},
                                           MtimeCase{"LastSecondOf2107", 2107, 12, 31, 23, 59, 59, true},
                                           MtimeCase{"FirstSecondOf2108", 2108, 1, 1, 0, 0, 0, false}),
                         NameField());

}  // namespace
