// SPDX-License-Identifier: MIT
#include "datafile/datafile.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exceptions.h"
#include "datafile/last_data_line.h"
#include "safefile/safefile.h"
#include "shell/shell_open.h"

namespace datafile {

namespace {

constexpr std::string_view kCommentLines[] = {
    "; Independend of the Decimal symbol in Windows, ",
    "; we have always the correct file format.",
    "; Two numbers, with a point as decimal symbol,",
    "; separated by a comma.",
    ";  ",
};

std::string FileBlock(const std::string& entry) {
  std::string block;
  block.reserve(176 + 2 * entry.size());
  for (const auto line : kCommentLines) {
    block += line;
    block += "\r\n";
  }
  block += entry;
  block += " , ";
  block += entry;
  block += "\r\n";
  return block;
}

// Whether a modification time, as local time, can be written as an MS-DOS date and time:
// from 1 January 1980 00:00:00 to 31 December 2107 23:59:59.
bool InDosDateRange(time_t mtime) {
  ::tzset();
  struct tm local = {};
  if (::localtime_r(&mtime, &local) == nullptr) return false;
  const long year = 1900L + local.tm_year;
  return year >= 1980 && year <= 2107;
}

}  // namespace

void Save(const std::string& entry) {
  // The reader takes a line holding ';' anywhere for a comment: such an entry (possible
  // while ';' is the decimal symbol) would be written and never read back.
  if (entry.find(';') != std::string::npos)
    throw base::EWriteError("'" + entry + "' cannot be saved: a data line with ';' reads back as a comment");
  safefile::Write(kFileName, FileBlock(entry));
}

std::optional<Fields> ReadBack(std::size_t max_field) {
  std::optional<Fields> fields;
  try {
    // Links are followed as Save follows them; one that Save would refuse counts as a file
    // that cannot be opened.
    const auto file = safefile::OpenForReading(kFileName);
    if (!file || !InDosDateRange(file->status.st_mtim.tv_sec)) return std::nullopt;
    // A line cut after 2 * max_field + 2 bytes still shows whether a field is too long: its
    // two fields then hold at least 2 * max_field + 1 bytes between them.
    const std::size_t max_line = max_field < (SIZE_MAX - 2) / 2 ? 2 * max_field + 2 : SIZE_MAX;
    fields = ReadLastDataLine(file->fd.get(), static_cast<std::uint64_t>(file->status.st_size), max_line);
  } catch (...) {
    return std::nullopt;
  }
  if (fields && (fields->first.size() > max_field || fields->second.size() > max_field))
    throw base::EReadError("Line too long");
  return fields;
}

void OpenWithShell() {
  // The absolute path where it is one that others can open. Deeper than PATH_MAX no path
  // from the root can be opened, but Save and Read Back still work there: the started
  // program, whose working folder is this one, gets the name relative to it.
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno == ENOENT) return;  // no current folder any more: there is nothing to open
    if (errno != ERANGE) {
      shell::ShellOpen(std::string("./") + kFileName);
      return;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  if (path.empty() || path.back() != '/') path += '/';
  path += kFileName;
  shell::ShellOpen(path.size() < PATH_MAX ? path : std::string("./") + kFileName);
}

}  // namespace datafile
