// The point-comma data file: its bytes on disk, the reader's line rules, and the failures
// of writing and reading it, each produced for real in a fresh temporary folder.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/edit_limit.h"
#include "base/exceptions.h"
#include "case_name.h"
#include "datafile/datafile.h"
#include "datafile/last_data_line.h"
#include "dec_symbol_guard.h"
#include "fake_window.h"
#include "safefile/test_seam.h"
#include "support.h"
#include "temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using datafile::Fields;
using datafile::kFileName;
using namespace std::string_literals;

const std::string kComments =
    "; Independend of the Decimal symbol in Windows, \r\n"
    "; we have always the correct file format.\r\n"
    "; Two numbers, with a point as decimal symbol,\r\n"
    "; separated by a comma.\r\n"
    ";  \r\n";

const std::string kCreateError = "Cannot create file PointCommaTest.TXT";

// A field bound that no test file reaches, for tests about other things than the bound.
constexpr std::size_t kAnyLength = std::size_t{1} << 40;

std::string Describe(const std::optional<Fields>& f) {
  return f ? "[" + f->first + "][" + f->second + "]" : "nothing";
}

// A field of /proc/self/status in KiB ("VmHWM": the peak resident size).
long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// The data file's tests, each in a fresh temporary folder.
class DataFile : public TempFolderTest {
 protected:
  static std::string Block(const std::string& entry) { return kComments + entry + " , " + entry + "\r\n"; }
};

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

// The user's road to it: ';' as the decimal symbol, then "1;5" typed through the entry's
// filter, which admits the symbol, and "Save".
class SaveHandler : public HandlerTest {
 protected:
  TempFolder folder_;
};

TEST_F(SaveHandler, RefusesTheDecimalSymbolSemicolon) {
  DecSymbolGuard symbol('.');
  window.texts[EditId::Edit5] = ";";
  window.Click(form, SpeedButtonId::User);
  for (const char key : std::string("1;5")) window.Type(form, key);
  ASSERT_EQ(window.texts[EditId::Edit1], "1;5");
  ASSERT_EQ(window.beeps, 0);
  EXPECT_THROWS_MESSAGE(base::EWriteError, form.Button1Click(nullptr),
                        "'1;5' cannot be saved: a data line with ';' reads back as a comment");
  EXPECT_TRUE(Snapshot(".").empty());
}

// ---------------------------------------------------------------------------------------
// The reader's line rules, through a real file and through the scanner cut into pieces.

struct ReadCase {
  const char* name;
  std::string bytes;
  std::optional<Fields> expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::optional<Fields> F(std::string first, std::string second) {
  return Fields{std::move(first), std::move(second)};
}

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

void ExpectFields(const std::optional<Fields>& actual, const std::optional<Fields>& expected) {
  EXPECT_EQ(Describe(actual), Describe(expected));
}

class Reader : public DataFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Reader, ReadBackGivesLastDataLine) {
  WriteFile(kFileName, GetParam().bytes);
  ExpectFields(datafile::ReadBack(kAnyLength), GetParam().expected);
}

TEST_P(Reader, ScannerGivesTheSameWhereverTheBytesAreCut) {
  const std::string& bytes = GetParam().bytes;
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    datafile::LastDataLineScanner scanner(kAnyLength);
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
  bytes += "\n" + std::string(400000, 'c') + ";\r\n";  // a long comment after it
  WriteFile(kFileName, bytes);
  const auto fields = datafile::ReadBack(kAnyLength);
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
  const std::string entry(base::kEntryMaxLength, '8');
  datafile::Save(entry);
  ExpectFields(datafile::ReadBack(base::kEditMaxLength), F(entry + " ", " " + entry));
  datafile::Save(entry + "9");
  EXPECT_THROWS_MESSAGE(base::EReadError, datafile::ReadBack(base::kEditMaxLength), "Line too long");
}

// The reader keeps a cut of the line, not the line: a gigabyte without a line end costs it
// no more memory than a short line.
TEST(LastDataLine, AGigabyteLineCostsNoMemory) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::thread writer([fd = pipe_fds[1]] {
    const std::string piece(kMiB, '7');
    for (int i = 0; i < 1024; ++i)
      if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    ::close(fd);
  });
  // Peak memory from here on: writing 5 resets the peak to the current size.
  std::ofstream("/proc/self/clear_refs") << "5";  // the stream closes at the end of the line
  const long before = StatusKiB("VmHWM");

  const auto fields = datafile::ReadLastDataLine(pipe_fds[0], UINT64_MAX, 100);

  const long growth = StatusKiB("VmHWM") - before;
  writer.join();
  ::close(pipe_fds[0]);
  ExpectFields(fields, F("", std::string(100, '7')));
  EXPECT_LT(growth, 16 * 1024) << "KiB of peak memory growth";
}

TEST_F(DataFile, ReadBackIgnoresWhatIsNoRegularFile) {
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "no file";
  ASSERT_EQ(::mkdir(kFileName, 0777), 0);
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "a folder";
  ASSERT_EQ(::rmdir(kFileName), 0);
  // Opening a FIFO without a writer would hang the window.
  ASSERT_EQ(::mkfifo(kFileName, 0666), 0);
  EXPECT_EQ(Describe(datafile::ReadBack(kAnyLength)), "nothing") << "a FIFO";
}

struct MtimeCase {
  const char* name;
  int year, month, day, hour, minute, second;
  bool present;
};
void PrintTo(const MtimeCase& c, std::ostream* os) { *os << c.name; }

// Local time fourteen hours ahead of UTC, so that a check made in UTC gives other years.
class ModificationTime : public DataFile, public ::testing::WithParamInterface<MtimeCase> {
 protected:
  void SetUp() override {
    DataFile::SetUp();
    tz_.emplace("TZ", "XST-14");
    ::tzset();
  }
  void TearDown() override {
    tz_.reset();  // the machine's zone again
    ::tzset();
    DataFile::TearDown();
  }

 private:
  std::optional<EnvGuard> tz_;
};

TEST_P(ModificationTime, ReadBackSeesOnlyFilesWithADosDate) {
  const MtimeCase& c = GetParam();
  WriteFile(kFileName, "1,2\r\n");
  std::tm local{};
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
  ASSERT_EQ(st.st_mtim.tv_sec, when) << "the file system cannot hold this time";
  ExpectFields(datafile::ReadBack(kAnyLength), c.present ? F("1", "2") : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(LocalTimes, ModificationTime,
                         ::testing::Values(MtimeCase{"Mid1979", 1979, 6, 15, 12, 0, 0, false},
                                           MtimeCase{"LastSecondOf1979", 1979, 12, 31, 23, 59, 59, false},
                                           MtimeCase{"FirstSecondOf1980", 1980, 1, 1, 0, 0, 0, true},
                                           MtimeCase{"LastSecondOf2107", 2107, 12, 31, 23, 59, 59, true},
                                           MtimeCase{"FirstSecondOf2108", 2108, 1, 1, 0, 0, 0, false}),
                         NameField());

// ---------------------------------------------------------------------------------------
// Another process holding a lock on the file.

struct LockCase {
  const char* name;
  int command;  // F_OFD_SETLK or F_SETLK (what lockf and fcntl take)
  short type;
  bool readers_allowed;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

// A child process that holds a lock on the data file until it is released.
class LockHolder {
 public:
  explicit LockHolder(const LockCase& c) {
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only system calls from here on.
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(kFileName, O_RDWR | O_CLOEXEC);
      struct flock lock = {};
      lock.l_type = c.type;
      lock.l_whence = SEEK_SET;
      const char ok = (fd >= 0 && ::fcntl(fd, c.command, &lock) == 0) ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      char byte;
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = '0';
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
    ::close(ready[0]);
  }

  ~LockHolder() { Release(); }

  bool locked() const { return locked_; }

  void Release() {
    if (release_ >= 0) ::close(release_);  // the child's read returns
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class LockedFile : public DataFile, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedFile, SaveCannotCreateAndReadBackFollowsTheSharing) {
  const std::string old = Block("1.5");
  WriteFile(kFileName, old);
  LockHolder holder(GetParam());
  ASSERT_TRUE(holder.locked());

  EXPECT_THROWS_MESSAGE(base::EFCreateError, datafile::Save("2.5"), kCreateError)
      << "Save went through a lock held elsewhere";
  EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{kFileName, "file:" + old}}));
  ExpectFields(datafile::ReadBack(kAnyLength), GetParam().readers_allowed ? F("1.5 ", " 1.5") : std::nullopt);

  holder.Release();
  datafile::Save("2.5");
  ExpectFields(datafile::ReadBack(kAnyLength), F("2.5 ", " 2.5"));
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedFile,
                         ::testing::Values(LockCase{"WriterOpenFileLock", F_OFD_SETLK, F_WRLCK, false},
                                           LockCase{"WriterRecordLock", F_SETLK, F_WRLCK, false},
                                           LockCase{"ReaderOpenFileLock", F_OFD_SETLK, F_RDLCK, true},
                                           LockCase{"ReaderRecordLock", F_SETLK, F_RDLCK, true}),
                         NameField());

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

TEST_F(DataFile, WithoutTmpfileSaveWritesAHiddenFileThatOnlyACrashLeaves) {
  // A Save that goes through leaves the new file alone.
  auto r = RunHelper({"--no-tmpfile", "save", "1.5"});
  ASSERT_EQ(r.output, "ok\n") << r.errors;
  const auto saved = Snapshot(".");
  EXPECT_EQ(saved, (std::map<std::string, std::string>{{kFileName, "file:" + Block("1.5")}}));

  // Killed in the middle, Save leaves its hidden file beside the old one, which is intact.
  r = RunHelper({"--no-tmpfile", "--fsize-kill=100", "save", "12.5"});
  EXPECT_EQ(r.exit_code, 128 + SIGXFSZ) << r.output << r.errors;
  auto after = Snapshot(".");
  EXPECT_EQ(after[kFileName], "file:" + Block("1.5"));
  after.erase(kFileName);
  ASSERT_EQ(after.size(), 1U) << "one file beside the old one";
  const std::string left = after.begin()->first;
  const std::string prefix = "."s + kFileName + ".";  // and eight random characters
  EXPECT_EQ(left.rfind(prefix, 0), 0U) << left;
  EXPECT_EQ(left.size(), prefix.size() + 8) << left;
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

// ---------------------------------------------------------------------------------------
// What the replacement keeps of the file it replaces.

constexpr uid_t kOther = 65534;  // nobody
constexpr uid_t kFolderOwner = 65533;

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
