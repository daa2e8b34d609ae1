// SPDX-License-Identifier: MIT
// The data file while another process holds a lock on it: Save refuses, Read Back follows
// the lock's sharing, and both work again once the lock is gone.
#include <fcntl.h>
#include <sys/wait.h>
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

}  // namespace
