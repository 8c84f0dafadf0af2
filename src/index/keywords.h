#pragma once
#include <cstddef>
#include <cstdint>

#include "index/keyword_table.h"
#include "ui/program_messages.h"

// Lines of a note are read as the viewer reads them (up to 159 characters per display line), so
// that a keyword's line number opens the viewer at that keyword.
constexpr int kNoteLineSize = 160;
// A keyword longer than this is cut when it is read, so that its display line fits 80 columns for
// a DOS name and its record reads back whole.
constexpr size_t kMaxKeywordLength = 62;

// Appends the keywords of one note of the current directory to the table; ok when the whole file
// was read.
ReadResult ReadKeywords(KeywordTable& table, const char* fileName);
