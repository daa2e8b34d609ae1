// SPDX-License-Identifier: MIT
// The reader's core: finds the last data line of the data file's bytes as they stream by.
//
// A user may paste a million lines into the file in an editor, so the bytes are never held
// whole: the scanner keeps only the line being read and the last data line seen, each cut
// to a given length, so memory stays bounded whatever the file holds: a line of gigabytes
// without a line end included. Only the last data line matters, so
// each piece is searched from its end backwards: the lines before the last data line of a
// piece are never looked at, and a file of short lines costs little more than one pass of
// memchr over its bytes.
//
// Lines: CR LF, a lone CR and a lone LF each end one line (LF CR ends a line and then an
// empty one); a line end at the very end adds no empty line; a last line without a line end
// is still a line; the first 0x00 byte ends the text, the part of its line before it still
// counting. A line holding ';' anywhere is a comment; every other line, an empty one
// included, is a data line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/fields.h"

namespace datafile {

class LastDataLineScanner {
 public:
  // Lines longer than max_line bytes are kept only up to their first max_line bytes (a ';'
  // further on still makes the line a comment).
  explicit LastDataLineScanner(std::size_t max_line) : max_line_(max_line) {}

  // Takes the next bytes of the text, cut anywhere. Returns false once a 0x00 byte has ended
  // the text; bytes fed after that are ignored.
  bool Feed(std::string_view bytes);

  // Ends the text (an unfinished last line counts) and gives the fields of its last data
  // line, or nothing when it has none.
  std::optional<Fields> Finish();

 private:
  // Adds bytes of the line being read (they hold no line end).
  void AppendToLine(const char* begin, const char* end);
  // The line being read has ended.
  void EndLine();

  std::size_t max_line_;
  bool ended_ = false;     // a 0x00 byte ended the text
  bool after_cr_ = false;  // the last byte taken was a CR: a LF next belongs to it
  bool in_line_ = false;   // bytes of an unfinished line have been taken
  bool comment_ = false;   // the unfinished line holds a ';'; its bytes are no longer kept
  std::string line_;       // the unfinished line so far
  bool have_data_ = false;
  std::string last_data_;
};

// Reads at most `limit` bytes from `fd`, in chunks, and gives the fields of the last data
// line among them, that line cut to its first max_line bytes. A read that fails or ends
// early ends the text where it stopped: what was read is used. Throws nothing but
// std::bad_alloc.
std::optional<Fields> ReadLastDataLine(int fd, std::uint64_t limit, std::size_t max_line);

}  // namespace datafile
