// Text search: the one engine behind the viewer's F3, the folder searches and the command line.
//
// A search text is words and "phrases". A line matches a term where its characters, folded,
// hold the term's: case never counts, a letter typed without a mark matches it with any mark, a
// letter typed with marks matches only those marks; ĳ is ij, ß is ss, æ is ae. The tildes of
// keywords are not part of the text, and a run of blanks is one blank. CP437 notes are folded by
// their bytes' characters, UTF-8 notes by their code points (those CP437 lacks included), and a
// decomposed letter counts as its composed one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_path.h"
#include "platform/note_text.h"

namespace search {

// One letter, folded: its base character and the set of its marks (0: none).
struct Unit {
  char32_t base = 0;
  uint64_t marks = 0;
};

struct Term {
  std::vector<Unit> units;
  bool phrase = false;
};

// A parsed search text: at most kMaxTerms terms, each of at least one character that is no blank.
class Query {
 public:
  static constexpr size_t kMaxTerms = 64;
  Query() = default;
  // text typed in the program (CP437) or given in the locale's encoding (UTF-8).
  static Query Parse(std::string_view text,
                     notetext::Encoding encoding = notetext::Encoding::kCp437);
  const std::vector<Term>& terms() const { return terms_; }
  bool Empty() const { return terms_.empty(); }
  // The mask of every term: what a note must hold to be found.
  uint64_t AllTerms() const { return terms_.size() >= 64 ? ~0ull : (1ull << terms_.size()) - 1; }

 private:
  std::vector<Term> terms_;
};

// Where a line matches: the bytes [begin, end) of the line as given. Spans never overlap and
// come in the order of the line; where occurrences overlap, they are one span.
struct Span {
  uint32_t begin = 0, end = 0;
};

struct LineMatches {
  uint64_t terms = 0;  // bit i: term i occurs in the line
  std::vector<Span> spans;
};

// Folds lines and finds the query's terms in them; keeps its buffers from line to line.
class Matcher {
 public:
  explicit Matcher(const Query& query) : query_(query) {}
  const Query& query() const { return query_; }
  // line: the CP437 text of a line as the viewer holds it. For a line of a UTF-8 note, codes are
  // the code points its ambiguous bytes stand for (notetext::IsAmbiguous), in order.
  const LineMatches& Find(std::string_view line,
                          notetext::Encoding encoding = notetext::Encoding::kCp437,
                          std::u32string_view codes = {});

 private:
  struct Folded {
    Unit unit;
    uint32_t begin, end;  // the line's bytes it came from
  };
  void Fold(std::string_view line, notetext::Encoding encoding, std::u32string_view codes);
  Query query_;
  std::vector<Folded> text_;
  LineMatches found_;
};

// The column where byte offset of line is shown, with the viewer's tab stops every 2 columns.
int ShownColumn(std::string_view line, size_t offset);

// ---- walking notes ----

// One line of a note that holds a term, handed over while the walk goes on (valid for the call).
struct Hit {
  std::string_view note;  // the note's name as given or listed (CP437)
  int viewerLine;         // 0-based, as the viewer counts its lines
  long fileLine;          // 1-based line of the file, as editors count
  std::string_view text;  // the line, CP437
  const std::vector<Span>* spans;
  // The note's encoding; for a UTF-8 note, the code points of the line's ambiguous bytes in
  // order (notetext::Encode gives the line back as the note holds it).
  notetext::Encoding encoding;
  std::u32string_view codes;
  // The line may be a piece of a line of the file too long for one of the viewer's (a line exactly
  // as long as one counts too): the whole line is the file's line fileLine.
  bool piece = false;
  const dos::DiskPath* path = nullptr;  // the note on disk
};
using HitSink = std::function<void(const Hit&)>;

enum class NoteResult : uint8_t { kFound, kNotFound, kUnreadable };

// Reads the note at path and, when it holds every term, hands each line that holds one to sink,
// in order. name is what the hits call it. Nothing is written. A file too large to be a note
// (notetext::NoteFile::kHoldLimit) is not read.
NoteResult SearchNote(Matcher& matcher, const dos::DiskPath& path, std::string_view name,
                      const HitSink& sink);

struct FolderResult {
  int notesTotal = 0;     // the notes of the folder
  int notesSearched = 0;  // read before the end or the stop
  int notesFound = 0;
  long hits = 0;
  bool stopped = false;  // progress asked to stop
  // The notes that could not be read, as the hits would name them, and on disk.
  std::vector<std::string> unreadable;
  std::vector<dos::DiskPath> unreadablePaths;
};
// The notes (*.VBK) of folder (an open folder's Here(), or a path), as listed, in the order a
// reader expects: case does not count.
std::vector<dos::DirEntry> FolderNotes(const dos::DiskPath& folder);
// Searches the notes of folder given in notes; hits name them prefix + name. progress(done,
// total) is asked before each note and once at the end; false stops the walk.
FolderResult SearchNotes(Matcher& matcher, const dos::DiskPath& folder,
                         const std::vector<dos::DirEntry>& notes, std::string_view prefix,
                         const HitSink& sink,
                         const std::function<bool(int done, int total)>& progress = {});
// FolderNotes and SearchNotes in one.
FolderResult SearchFolder(Matcher& matcher, const dos::DiskPath& folder, std::string_view prefix,
                          const HitSink& sink,
                          const std::function<bool(int done, int total)>& progress = {});

}  // namespace search
