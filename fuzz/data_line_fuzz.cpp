// SPDX-License-Identifier: MIT
// Fuzzes the data-file reader with any bytes cut into any chunks.
//
// Input: the first two bytes seed the chunk sizes and the third the read limit; the rest is
// the file. The first byte also chooses the longest line kept (its high bit clear: its low
// seven bits; set: no cut). The scanner fed in chunks must find what it finds when fed the
// whole at once, and ReadLastDataLine over a file with a read limit what the scanner finds
// in the bytes before the limit. The fields rejoined are one whole line of the input: no
// line end, no 0x00 and no ';' inside, the first field without a comma. A cut line gives
// the fields of its beginning, and a field is longer than half the cut (less one) exactly
// when it was before the cut: that is how Read Back tells a line too long for its boxes.
// The run's memory limits (-malloc_limit_mb, -rss_limit_mb) catch a reader that keeps more
// than a line or two.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/last_data_line.h"

namespace {

using datafile::Fields;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool Same(const std::optional<Fields>& x, const std::optional<Fields>& y) {
  if (x.has_value() != y.has_value()) return false;
  return !x || (x->first == y->first && x->second == y->second);
}

constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

std::optional<Fields> ScanWhole(std::string_view text, std::size_t max_line = kNoCut) {
  datafile::LastDataLineScanner scanner(max_line);
  scanner.Feed(text);
  return scanner.Finish();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The fields of a line cut to max_line bytes against the fields of the whole line.
void CheckCut(const std::optional<Fields>& cut, const std::optional<Fields>& whole, std::size_t max_line) {
  if (cut.has_value() != whole.has_value()) Fail("cutting lines changed whether there is a data line");
  if (!cut) return;
  if (cut->first.size() + cut->second.size() > max_line) Fail("a cut line kept more than its bound");
  if (whole->first.size() + whole->second.size() + 1 <= max_line && !Same(cut, whole))
    Fail("a line within the bound was cut");
  if (!StartsWith(whole->first, cut->first) ||
      !StartsWith(whole->first + whole->second, cut->first + cut->second))
    Fail("a cut line is no beginning of the whole line");
  if (max_line >= 2) {
    const std::size_t field = (max_line - 2) / 2;
    const auto too_long = [field](const Fields& f) {
      return f.first.size() > field || f.second.size() > field;
    };
    if (too_long(*cut) != too_long(*whole)) Fail("a cut line hides or invents a field that is too long");
  }
}

// Whether `line` stands in `text` as a whole line: after the start or a line end, before
// the end or a line end.
bool WholeLineIn(std::string_view text, std::string_view line) {
  const auto is_end = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  for (auto at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
    const std::size_t after = at + line.size();
    if ((at == 0 || is_end(text[at - 1])) && (after == text.size() || is_end(text[after]))) return true;
  }
  return false;
}

void CheckFields(const std::optional<Fields>& fields, std::string_view text) {
  if (!fields) return;
  if (fields->first.find(',') != std::string::npos) Fail("the first field holds a comma");
  const std::string joined = fields->first + "," + fields->second;
  // An empty first field comes from a line without a comma or from one that begins with it.
  if (!WholeLineIn(text, joined) && !(fields->first.empty() && WholeLineIn(text, fields->second)))
    Fail("the data line is no whole line of the input");
  for (const char c : joined)
    if (c == '\r' || c == '\n' || c == '\0' || c == ';') Fail("the data line holds a line end, 0x00 or ';'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::uint32_t chunk_seed = static_cast<std::uint32_t>(data[0]) << 8 | data[1];
  const std::size_t limit_byte = data[2];
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t max_line = (data[0] & 0x80) != 0 ? kNoCut : (data[0] & 0x7F);

  const auto uncut = ScanWhole(text);
  CheckFields(uncut, text);
  const auto whole = ScanWhole(text, max_line);
  if (max_line != kNoCut) CheckCut(whole, uncut, max_line);

  // The same bytes in chunks of 0 to 15 bytes, sizes drawn from the seed.
  datafile::LastDataLineScanner chunked(max_line);
  std::size_t at = 0;
  bool going = true;
  while (at < text.size()) {
    chunk_seed = chunk_seed * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>((chunk_seed >> 16) % 16, text.size() - at);
    const bool more = chunked.Feed(text.substr(at, n));
    if (!going && more) Fail("the scanner took bytes again after the end of the text");
    going = more;
    at += n;
  }
  if (!Same(whole, chunked.Finish())) Fail("chunked and whole feeding disagree");

  // The file reader stops at its limit: no byte beyond it may reach the lines.
  const int fd = memfd_create("data", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }
  const std::size_t limit = limit_byte == 255 ? text.size() + 1 : limit_byte;
  const auto read = datafile::ReadLastDataLine(fd, limit, max_line);
  close(fd);
  if (!Same(read, ScanWhole(text.substr(0, std::min(limit, text.size())), max_line)))
    Fail("the file reader disagrees with the scanner over the bytes before its limit");
  return 0;
}
