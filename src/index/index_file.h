// VINDBAK.DAT, its freshness, and the stamp helper.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/keyword_table.h"
#include "platform/dos_files.h"
#include "platform/names.h"
#include "platform/read_result.h"

// The first line of every index this program writes: the form its records are in (keywords of
// UTF-8 notes decoded to code page 437, lines counted as the viewer counts them). An index
// without it, or with another, was written by an earlier build and is made again. Every reader
// of the file passes over lines that begin with ';', so that an older reader still reads it.
constexpr std::string_view kIndexFormLine = ";VINDBAK index 2";

// Brings the table of its folder up to date: VINDBAK.DAT loaded when it is current,
// else built again from the notes (and, unless kNever, written). ok when the table is usable; the
// messages are for the caller to show.
enum class IndexWrite { kWhenStale, kNever };
ReadResult UpdateIndex(KeywordTable& table, IndexWrite write = IndexWrite::kWhenStale);
// The cheap look before a list is shown: the index file and the notes' times compared with those
// the table was made at, and UpdateIndex only where they differ. ok with no messages when the
// table was current.
ReadResult KeepIndexCurrent(KeywordTable& table);
// Reads VINDBAK.DAT of the table's folder into the (empty) table. Damaged, without a message,
// for anything UpdateIndex would not have written.
enum class IndexLoad { kLoaded, kFailed, kDamaged };
IndexLoad LoadIndex(KeywordTable& table, ReadResult& result);
// The names of a folder's notes as the index records them and the lists show them, in the order
// given: capitalised, or as on disk where two of the notes would capitalise alike.
std::vector<std::string> RecordedNoteNames(const std::vector<dos::DirEntry>& notes);
// The name column of the lists: a DOS name's 12 characters, widened for longer names up to this.
constexpr size_t kDosNameColumn = 12;
constexpr size_t kNameColumnMax = 30;
// A name as a name column of that width shows it: whole where it fits, else its start and its end
// with ".." between them (code page 437 has no ellipsis), so that long names alike at the start
// (a series with dates at the end) still look apart.
std::string ColumnName(std::string_view name, size_t column);
int CompareKeywords(const KeywordEntry& a, const KeywordEntry& b);
// Sorts the table's entries by CompareKeywords, entries that compare equal in the order that
// std::sort of the entries by it leaves them.
void SortKeywords(KeywordTable& table);
// "%02u.%02u.%02u %02u:%02u:%02u": at most 20 characters.
std::string FormatDosStamp(uint16_t date, uint16_t time);
