#include "datafile/last_data_line.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace datafile {

namespace {

constexpr std::size_t kChunkSize = std::size_t{128} * 1024;

// The bytes that end a line: 0x00, LF and CR.
constexpr std::array<bool, 256> kLineEnd = [] {
  std::array<bool, 256> table{};
  table[0x00] = table['\n'] = table['\r'] = true;
  return table;
}();

const char* FindLineEnd(const char* p, const char* end) {
  while (p != end && !kLineEnd[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace

Fields SplitDataLine(std::string_view line) {
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return Fields{std::string(), std::string(line)};
  return Fields{std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))};
}

bool LastDataLineScanner::Feed(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    switch (state_) {
      case State::kEnded:
        return false;
      case State::kAfterCr:
        // One LF right after a CR belongs to the same line end.
        state_ = State::kLineStart;
        if (*p == '\n') ++p;
        break;
      case State::kLineStart:
        if (*p == '\0') {
          state_ = State::kEnded;
          return false;
        }
        state_ = State::kInLine;
        line_.clear();
        comment_ = false;
        [[fallthrough]];
      case State::kInLine: {
        const char* const stop = FindLineEnd(p, end);
        if (!comment_) {
          const auto length = static_cast<std::size_t>(stop - p);
          if (std::memchr(p, ';', length) != nullptr) {
            comment_ = true;
            line_.clear();
          } else {
            line_.append(p, length);
          }
        }
        p = stop;
        if (p == end) return true;
        const char ender = *p;
        EndLine();
        if (ender == '\0') {
          state_ = State::kEnded;
          return false;
        }
        ++p;
        state_ = ender == '\r' ? State::kAfterCr : State::kLineStart;
        break;
      }
    }
  }
  return state_ != State::kEnded;
}

void LastDataLineScanner::EndLine() {
  if (!comment_) {
    last_data_.swap(line_);
    have_data_ = true;
  }
  line_.clear();
  comment_ = false;
}

std::optional<Fields> LastDataLineScanner::Finish() {
  if (state_ == State::kInLine) EndLine();
  state_ = State::kEnded;
  if (!have_data_) return std::nullopt;
  return SplitDataLine(last_data_);
}

std::optional<Fields> ReadLastDataLine(int fd, std::uint64_t limit) {
  std::vector<char> buffer(kChunkSize);
  LastDataLineScanner scanner;
  std::uint64_t remaining = limit;
  while (remaining > 0) {
    const std::size_t want = remaining < buffer.size() ? static_cast<std::size_t>(remaining)
                                                       : buffer.size();
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // an error or an early end: the text ends with what was read
    remaining -= static_cast<std::uint64_t>(got);
    if (!scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  return scanner.Finish();
}

}  // namespace datafile
