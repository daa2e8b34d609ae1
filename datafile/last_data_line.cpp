// SPDX-License-Identifier: MIT
#include "datafile/last_data_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/posix.h"

namespace datafile {

namespace {

constexpr std::size_t kChunkSize = std::size_t{128} * 1024;

// The last occurrence of one byte in [begin, bound), for bounds that only move down. A new
// search starts where the last one found its byte, so walking a piece backwards line by
// line scans every byte once.
class BackwardSearch {
 public:
  BackwardSearch(const char* begin, char byte) : begin_(begin), byte_(byte) {}

  const char* Before(const char* bound) {
    if (searched_ && bound <= bound_ && (found_ == nullptr || found_ < bound)) return found_;
    found_ = static_cast<const char*>(memrchr(begin_, byte_, static_cast<std::size_t>(bound - begin_)));
    bound_ = bound;
    searched_ = true;
    return found_;
  }

 private:
  const char* begin_;
  char byte_;
  bool searched_ = false;
  const char* bound_ = nullptr;
  const char* found_ = nullptr;
};

// The last line end (CR or LF) in [begin, bound).
class LineEndSearch {
 public:
  explicit LineEndSearch(const char* begin) : lf_(begin, '\n'), cr_(begin, '\r') {}

  const char* Before(const char* bound) {
    const char* const lf = lf_.Before(bound);
    const char* const cr = cr_.Before(bound);
    if (lf == nullptr) return cr;
    if (cr == nullptr) return lf;
    return lf > cr ? lf : cr;
  }

 private:
  BackwardSearch lf_;
  BackwardSearch cr_;
};

bool HasSemicolon(const char* begin, const char* end) {
  return std::memchr(begin, ';', static_cast<std::size_t>(end - begin)) != nullptr;
}

// The fields of one data line: before its first ',' and after it; without a comma the
// first field is empty and the whole line is the second.
Fields SplitDataLine(std::string_view line) {
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return Fields{std::string(), std::string(line)};
  return Fields{std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))};
}

}  // namespace

bool LastDataLineScanner::Feed(std::string_view bytes) {
  if (ended_) return false;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  if (p == end) return true;
  if (after_cr_) {
    // One LF right after a CR belongs to the same line end.
    after_cr_ = false;
    if (*p == '\n') {
      ++p;
      if (p == end) return true;
    }
  }

  // The first 0x00 byte ends the text; the part of its line before it still counts.
  const char* const nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
  const char* const stop = nul != nullptr ? nul : end;

  LineEndSearch line_ends(p);
  const char* const last_end = line_ends.Before(stop);
  if (last_end != nullptr) {
    // Lines end in this piece. Walk them backwards from the last one to the first that is
    // a data line; the first line of the piece continues the unfinished one.
    const char* term = last_end;
    for (;;) {
      // CR LF is one line end: the line stops at the CR.
      const char* const line_end = (*term == '\n' && term > p && term[-1] == '\r') ? term - 1 : term;
      const char* const before = line_ends.Before(line_end);
      if (before == nullptr) {
        AppendToLine(p, line_end);
        EndLine();
        break;
      }
      if (!HasSemicolon(before + 1, line_end)) {
        last_data_.assign(before + 1, std::min(static_cast<std::size_t>(line_end - (before + 1)), max_line_));
        have_data_ = true;
        // The unfinished line ended in this piece too, before a later data line.
        line_.clear();
        in_line_ = comment_ = false;
        break;
      }
      term = before;
    }
    after_cr_ = nul == nullptr && *last_end == '\r' && last_end + 1 == end;
    p = last_end + 1;
  }
  AppendToLine(p, stop);

  if (nul != nullptr) {
    ended_ = true;
    return false;
  }
  return true;
}

void LastDataLineScanner::AppendToLine(const char* begin, const char* end) {
  if (begin == end) return;
  in_line_ = true;
  if (comment_) return;
  if (HasSemicolon(begin, end)) {
    comment_ = true;
    line_.clear();
  } else if (line_.size() < max_line_) {
    line_.append(begin, std::min(static_cast<std::size_t>(end - begin), max_line_ - line_.size()));
  }
}

void LastDataLineScanner::EndLine() {
  if (!comment_) {
    last_data_.swap(line_);
    have_data_ = true;
  }
  line_.clear();
  in_line_ = comment_ = false;
}

std::optional<Fields> LastDataLineScanner::Finish() {
  if (in_line_) EndLine();
  ended_ = true;
  if (!have_data_) return std::nullopt;
  return SplitDataLine(last_data_);
}

std::optional<Fields> ReadLastDataLine(int fd, std::uint64_t limit, std::size_t max_line) {
  // A small file needs no more than its size (and one byte to see its end).
  std::vector<char> buffer(limit < kChunkSize ? static_cast<std::size_t>(limit) + 1 : kChunkSize);
  LastDataLineScanner scanner(max_line);
  std::uint64_t remaining = limit;
  while (remaining > 0) {
    const std::size_t want = remaining < buffer.size() ? static_cast<std::size_t>(remaining) : buffer.size();
    const ssize_t got = base::RetryOnEintr([&] { return ::read(fd, buffer.data(), want); });
    if (got <= 0) break;  // an error or an early end: the text ends with what was read
    remaining -= static_cast<std::uint64_t>(got);
    if (!scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  return scanner.Finish();
}

}  // namespace datafile
