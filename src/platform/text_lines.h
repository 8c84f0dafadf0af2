// The lines of a note held in memory, as the kit's ReadLine reads them from a file in text mode.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The lines ReadLine reads from a file in text mode, taken from its raw bytes in memory: the same
// pieces of at most size - 1 characters, the same lines passed over, carriage returns dropped and
// the text ended at a byte 0x1A. A line is a view of text, or of the reader's own copy where a
// carriage return stood inside it, valid until the next call.
class TextLines {
 public:
  TextLines(std::string_view text, int size);
  bool Next(std::string_view& line);
  // Of the line Next gave last: the 1-based number of the line of the file it stands in, counted
  // by line feeds as editors count them (the lines passed over included), and the offset of its
  // first byte in text.
  long FileLine() const { return fileLine_; }
  size_t Offset() const { return start_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t max_;
  bool continuing_ = false;  // the last line was cut at max_ characters
  long feeds_ = 0;           // line feeds before at_
  long fileLine_ = 0;
  size_t start_ = 0;
  std::string copy_;
};
