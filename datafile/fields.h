// SPDX-License-Identifier: MIT
// The two fields of a data line, as the reader (datafile.h) hands them back and the line
// scanner (last_data_line.h) cuts them.
#pragma once

#include <string>

namespace datafile {

// The two fields of a data line: before the first comma, and after it.
struct Fields {
  std::string first;
  std::string second;
};

}  // namespace datafile
