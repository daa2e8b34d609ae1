// SPDX-License-Identifier: MIT
// What the data file's tests share: the comment block that Save writes, the messages, the
// fixture of a fresh temporary folder as the current folder, and the printout of the fields
// that Read Back gives.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "datafile/datafile.h"
#include "support/temp_folder.h"

namespace datafile_test {

namespace fs = std::filesystem;
using datafile::Fields;
using datafile::kFileName;
using namespace std::string_literals;

inline const std::string kComments =
    "; Independend of the Decimal symbol in Windows, \r\n"
    "; we have always the correct file format.\r\n"
    "; Two numbers, with a point as decimal symbol,\r\n"
    "; separated by a comma.\r\n"
    ";  \r\n";

inline const std::string kCreateError = "Cannot create file PointCommaTest.TXT";

// A field bound that no test file reaches, for tests about other things than the bound.
constexpr std::size_t kAnyLength = std::size_t{1} << 40;

// Another user, for the files that root gives away.
constexpr uid_t kOther = 65534;  // nobody

inline std::string Describe(const std::optional<Fields>& f) {
  return f ? "[" + f->first + "][" + f->second + "]" : "nothing";
}

inline std::optional<Fields> F(std::string first, std::string second) {
  return Fields{std::move(first), std::move(second)};
}

inline void ExpectFields(const std::optional<Fields>& actual, const std::optional<Fields>& expected) {
  EXPECT_EQ(Describe(actual), Describe(expected));
}

// The data file's tests, each in a fresh temporary folder.
class DataFile : public TempFolderTest {
 protected:
  static std::string Block(const std::string& entry) { return kComments + entry + " , " + entry + "\r\n"; }
};

}  // namespace datafile_test
