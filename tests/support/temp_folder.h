// SPDX-License-Identifier: MIT
// Tests of files on disk: temporary folders (as the current folder or not), and small
// readers and writers of real files. The one place for these: every test folder uses them.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a folder holds: every entry's name with its kind and, for a file, its bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st = {};
    ::lstat(path.c_str(), &st);
    if (S_ISREG(st.st_mode))
      entries[name] = "file:" + ReadFile(path);
    else if (S_ISDIR(st.st_mode))
      entries[name] = "dir";
    else if (S_ISLNK(st.st_mode))
      entries[name] = "link:" + std::filesystem::read_symlink(path).string();
    else
      entries[name] = "other";
  }
  ::closedir(dir);
  return entries;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A fresh temporary folder, <temp>/tarvik-<tag>-XXXXXX, removed with all it holds when the
// object goes (the folder itself made writable first, for the tests that take that away).
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tarvik-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp " << pattern;
      return;
    }
    dir_ = pattern;
  }
  ~TempFolder() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return dir_; }
  // The path of an entry of the folder.
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A fresh temporary folder as the current folder, for as long as the object lives; then the
// previous current folder again, and the folder removed.
class TempWorkFolder : public TempFolder {
 public:
  TempWorkFolder() : TempFolder("file") {
    old_cwd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(old_cwd_, 0);
    if (!path().empty()) {
      EXPECT_EQ(::chdir(path().c_str()), 0);
    }
  }
  ~TempWorkFolder() {
    if (old_cwd_ >= 0) {
      EXPECT_EQ(::fchdir(old_cwd_), 0);
      ::close(old_cwd_);
    }
  }
  TempWorkFolder(const TempWorkFolder&) = delete;
  TempWorkFolder& operator=(const TempWorkFolder&) = delete;

 private:
  int old_cwd_ = -1;
};

// Every test runs in a fresh temporary folder as its current folder, and leaves it again.
class TempFolderTest : public ::testing::Test {
 protected:
  TempWorkFolder folder_;
  const std::string dir_ = folder_.path();
};
