// Reading text files line by line, trimming, expanding tabs.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

// Reads a line of at most size - 1 characters; lines beginning with ';' are skipped; the '\n' is
// removed. false (buffer empty) at the end of the file.
bool ReadLine(char* buffer, int size, dos::File& file);
// The lines ReadLine reads from a file in text mode, taken from its raw bytes in memory: the same
// pieces of at most size - 1 characters, the same lines passed over, carriage returns dropped and
// the text ended at a byte 0x1A. A line is a view of text, or of the reader's own copy where a
// carriage return stood inside it, valid until the next call.
class TextLines {
 public:
  // crOnlyBeforeLf: the text is known to hold a carriage return only right before a line feed
  // (no CR alone), so that a line is not searched for one.
  TextLines(std::string_view text, int size, bool crOnlyBeforeLf = false);
  bool Next(std::string_view& line);
  // Of the line Next gave last: where in the text it begins, and the 1-based number of the line
  // of the file it stands in, counted by line feeds as editors count them (the lines passed over
  // included).
  size_t LineStart() const { return start_; }
  long FileLine() const { return fileLine_; }
  // Whether that line was cut at the size: the next one goes on with the same line of the file.
  bool Cut() const { return continuing_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t start_ = 0;
  size_t max_;
  bool continuing_ = false;  // the last line was cut at max_ characters
  bool crOnlyBeforeLf_ = false;
  long feeds_ = 0;           // line feeds before at_
  long fileLine_ = 0;
  std::string copy_;
};
void Trim(char* text);
// Copies text to out, tabs expanded to multiples of tab; stops as soon as more than max columns
// have been written. out needs max + tab + 1 bytes.
void ExpandTabs(const char* text, char* out, int max, int tab);
