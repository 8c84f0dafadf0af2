// The file list: every note of the subdirectory with its first line as description.
#include "access/file_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "access/viewer.h"
#include "editor/edit_entry.h"
#include "index/index_file.h"
#include "platform/cp437.h"
#include "platform/heap.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

constexpr int kTextLineMax = 149;
constexpr int kDocumentLineMax = 150;
constexpr size_t kMaxNameLength = 255;  // the longest name the file system allows
constexpr size_t kDosListColumn = 13;   // "  %-13.13s "
constexpr int kTitleSize = 81;          // a screen row

const char* const kFileListStatusLine[] = {
    "Escape ",           "Stop  ", "F5", " Wijzigen  ", "   ", "     ", VINDBAK_CREDIT_KEY,
    VINDBAK_CREDIT_TEXT, ""};

// One listed note: the line shown and its whole name, kept together when sorted.
struct ListedFile {
  HeapString line;
  HeapString name;
  size_t entry = 0;  // which note of the folder's listing
};

bool SameStartIgnoringCase(const char* name, const char* start, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(name[i]);
    unsigned char b = static_cast<unsigned char>(start[i]);
    if (a == 0) return false;
    if (cp437::AsciiLower(a) != cp437::AsciiLower(b)) return false;
  }
  return true;
}

// Reads the first line as bytes: at most max characters, up to and including its line end.
size_t ReadRawLine(dos::File& file, char* buffer, int max) {
  size_t n = 0;
  while (n < static_cast<size_t>(max)) {
    int c = file.GetChar();
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

// Whether a note's first line, as its start shows it, reads the same in every form the note can
// have: plain ASCII (tabs, and CRs right before their LF), and where the line is cut at its
// length, an ASCII byte after it too (a UTF-8 note joins a letter and the accent after it). Such a
// line is taken from the start alone, and the rest of the note need not be judged. n: the bytes
// the line takes, as ReadRawLine takes them.
bool PlainFirstLine(std::string_view start, size_t& n) {
  for (n = 0; n < start.size() && n < static_cast<size_t>(kTextLineMax); ++n) {
    const unsigned char c = static_cast<unsigned char>(start[n]);
    if (c == '\n') {
      ++n;
      return true;
    }
    if (c == '\r' ? n + 1 >= start.size() || start[n + 1] != '\n'
                  : c != '\t' && (c < 0x20 || c > 0x7E))
      return false;
  }
  return n == start.size() || static_cast<unsigned char>(start[n]) < 0x80;
}

// Tabs become blanks and other control characters go; characters from 0x80 stay, and so do the
// glyphs of the control range that a UTF-8 note holds as characters ("§").
// file is null where the line is plain ASCII, which holds no glyph.
void CleanDescription(const char* raw, size_t n, char* out, const notetext::NoteFile* file) {
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '\t')
      out[o++] = ' ';
    else if (c >= 0x20 || (file && file->GlyphAt(i)))
      out[o++] = static_cast<char>(c);
  }
  out[o] = 0;
}

// The description of one note, or "" when it has none, not yet cut to its column; false when the
// file cannot be opened.
bool ReadDescription(const dos::DiskPath& name, char* description) {
  description[0] = 0;
  {
    dos::File start;
    if (!start.Open(name, "rb")) return false;
    char head[kTextLineMax + 1];
    const size_t got = start.Read(head, sizeof head);
    if (start.Failed()) return false;
    size_t n = 0;
    if (PlainFirstLine(std::string_view(head, got), n)) {
      CleanDescription(head, n, description, nullptr);
      Trim(description);
      return true;
    }
  }
  notetext::NoteFile file;
  if (!file.Open(name, "rb")) return false;
  unsigned char header[10];
  size_t got = file.Read(header, sizeof header);
  file.Seek(0);
  char raw[kDocumentLineMax + 2];
  size_t n = 0;
  if (got >= 4 && header[0] == 0xFF && header[1] == 'W' && header[2] == 'P' && header[3] == 'C') {
    // A document: its text starts where the header says, if that lies inside the file.
    if (got >= 8) {
      uint32_t offset = static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                        static_cast<uint32_t>(header[6]) << 16 |
                        static_cast<uint32_t>(header[7]) << 24;
      if (static_cast<int64_t>(offset) < file.Length() && file.Seek(offset)) {
        ReadDocumentLine(raw, kDocumentLineMax, file);
        n = std::strlen(raw);
      }
    }
  } else {
    n = ReadRawLine(file, raw, kTextLineMax);
  }
  CleanDescription(raw, n, description, &file);
  file.Close();
  Trim(description);
  return true;
}

// A description is read once for each version of a note: the list is drawn again after every
// note viewed or edited, and a note's first line shows as its form says, which takes reading the
// whole note. A version is the file (device, inode) with its size and times; one whose times are
// too recent is not kept, as a change within the file system's time step (two seconds on some)
// could leave them as they were.
class Descriptions {
 public:
  // Taken before the listing that the descriptions are looked up for.
  Descriptions() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    settled_ = static_cast<int64_t>(now.tv_sec - kSettleSeconds) * 1000000000 + now.tv_nsec;
  }
  // The description read before from this very version of the note, or null.
  const std::string* Find(const dos::DirEntry& e) const {
    const std::vector<Kept>& kept = Last();
    auto it = std::lower_bound(kept.begin(), kept.end(), e, Before);
    if (it == kept.end() || it->device != e.device || it->inode != e.inode) return nullptr;
    if (it->size != e.size || it->mtimeNs != e.mtimeNs || it->ctimeNs != e.ctimeNs) return nullptr;
    return &it->text;
  }
  // Keeps the description of e for the next listing.
  void Keep(const dos::DirEntry& e, const char* text) {
    if (e.inode == 0 || e.mtimeNs >= settled_ || e.ctimeNs >= settled_) return;
    next_.push_back(Kept{e.device, e.inode, e.size, e.mtimeNs, e.ctimeNs, text});
  }
  // The listing is made: what it kept replaces what the one before kept.
  void Done() {
    std::sort(next_.begin(), next_.end(), Before);
    Last().swap(next_);
    next_.clear();
  }

 private:
  static constexpr int kSettleSeconds = 2;
  struct Kept {
    uint64_t device, inode, size;
    int64_t mtimeNs, ctimeNs;
    std::string text;
  };
  static constexpr auto Before = [](const auto& a, const auto& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  };
  // Of the last listing made; made where first used, so the start runs nothing for it.
  static std::vector<Kept>& Last() {
    static std::vector<Kept> last;
    return last;
  }
  std::vector<Kept> next_;
  int64_t settled_;
};

}  // namespace

void BrowseTextFiles(Kit& kit, KeywordTable& table, const char* subdir, int printerType, char* path,
                     dos::DiskPath& chosen) {
  for (;;) {
    ScreenLayer screen(kit, [&] {
      ClearScreen(kit);
      StatusLine(kit, kFileListStatusLine);
      ShowSubdirTitle(kit, subdir);
    });
    // The notes the list shows: the index may have counted fewer (a note it could not read to
    // its end).
    char title[kTitleSize];
    std::snprintf(title, sizeof title, " %zu vindbakbestanden ",
                  dos::FindFiles(table.folder, "*.vbk", 0).size());
    KeyCode k = BrowseFiles(kit, table.folder, -1, -1, 15, title, "*.vbk", path, &chosen);
    if (k == 0) {
      ShowError(kit, "Geen VINDBAK-bestanden gevonden!");
      return;
    }
    if (k == key::kEscape) return;
    // The note as listed: its name in capitals could open another that differs only in case.
    if (k == key::kEnter)
      ViewTextFile(kit, printerType, table.folder / chosen.Name(), 0);
    else if (k == key::kF5)
      EditFromList(kit, table, path, chosen);
  }
}

KeyCode BrowseFiles(Kit& kit, const dos::Folder& folder, int x, int y, int rows, const char* title,
                    const char* pattern, char* path, dos::DiskPath* chosenNote) {
  // The remembered name: what stands behind the last '/', moved to the front of the buffer.
  size_t rememberedLength = 0;
  {
    char* name = FileNamePart(path);
    size_t n = std::strlen(name);
    if (n >= 1 && n <= kMaxNameLength) {
      std::memmove(path, name, n + 1);
      rememberedLength = n;
    }
  }

  // As it stands on disk: in another case it could name a twin directory beside it.
  const dos::DiskPath directory = folder.IsOpen() ? folder.Path() : dos::CurrentDir();
  std::string shownDirectory = dos::Shown(directory);
  if (shownDirectory.empty() || shownDirectory.back() != '/') shownDirectory += '/';

  Descriptions descriptions;  // before the listing: what changes after it is not settled
  std::vector<dos::DirEntry> entries = dos::FindFiles(folder, pattern, 0);
  if (entries.empty()) return 0;
  HeapArray<ListedFile> files;
  if (!files.Allocate(entries.size())) return 0;

  // Capitalised, except where two notes would look alike.
  const std::vector<std::string> shownNames = RecordedNoteNames(entries);
  // The name column: a DOS name's 13, or the longest name up to a bound; the description gives
  // up what the names take beyond 13.
  size_t column = kDosListColumn;
  for (const std::string& n : shownNames)
    column = std::max(column, std::min(n.size(), kNameColumnMax));
  const int extra = static_cast<int>(column - kDosListColumn);
  const int limit = kit.screen.Columns() - x - 28 - extra;
  int width = 16 + extra;
  if (static_cast<int>(std::strlen(title)) > width) width = static_cast<int>(std::strlen(title));
  size_t stored = 0;
  bool failed = false;
  // Sized for the longest name and the longest description.
  std::vector<char> description(static_cast<size_t>(limit > kTextLineMax ? limit : kTextLineMax) +
                                kDocumentLineMax + 2);
  std::vector<char> line(column + 3 + description.size() + 8);
  for (size_t e = 0; e < entries.size(); ++e) {
    const dos::DirEntry& entry = entries[e];
    std::snprintf(line.data(), line.size(), "  %-*s ", static_cast<int>(column),
                  ColumnName(shownNames[e], column).c_str());
    bool described;
    if (const std::string* known = descriptions.Find(entry)) {
      std::memcpy(description.data(), known->c_str(), known->size() + 1);
      descriptions.Keep(entry, known->c_str());
      described = true;
    } else {
      described = ReadDescription(entry.diskName, description.data());
      if (described) descriptions.Keep(entry, description.data());
    }
    if (described) {
      if (std::strlen(description.data()) > static_cast<size_t>(std::max(limit, 0)))
        description[static_cast<size_t>(std::max(limit, 0))] = 0;
      size_t used = std::strlen(line.data());
      std::snprintf(line.data() + used, line.size() - used, "  %s  ", description.data());
      int w = 20 + extra + static_cast<int>(std::strlen(description.data()));
      if (w > width) width = w;
    }
    ListedFile& f = files[stored];
    f.entry = e;
    if (!f.line.Assign(line.data()) || !f.name.Assign(entry.name.c_str(), entry.name.size())) {
      f.line.Reset();
      f.name.Reset();
      failed = true;
      continue;
    }
    ++stored;
  }
  if (stored == 0 || failed) return 0;
  descriptions.Done();

  // Byte order of the lines as they would be with every name whole (each name padded to the
  // column as its line pads it): a DOS name's line sorts as it always has, and a long name by its
  // whole name, not by the cut one it shows. Twins in another case by their names as on disk.
  std::vector<std::string> keys(entries.size());
  for (size_t e = 0; e < entries.size(); ++e) {
    keys[e] = shownNames[e];
    if (keys[e].size() < column) keys[e].resize(column, ' ');
  }
  std::sort(files.data(), files.data() + stored,
            [&keys, &entries](const ListedFile& a, const ListedFile& b) {
              int c = keys[a.entry].compare(keys[b.entry]);
              if (c != 0) return c < 0;
              c = std::strcmp(a.name.c_str(), b.name.c_str());
              return c != 0 ? c < 0 : entries[a.entry].diskName < entries[b.entry].diskName;
            });

  HeapArray<const char*> items;
  if (!items.Allocate(stored)) return 0;
  int selected = 0;
  bool found = false;
  for (size_t i = 0; i < stored; ++i) items[i] = files[i].line.c_str();
  // The note of that very name first: a twin in another case may sort before it.
  for (size_t i = 0; !found && rememberedLength > 0 && i < stored; ++i) {
    if (std::strcmp(files[i].name.c_str(), path) == 0) {
      selected = static_cast<int>(i);
      found = true;
    }
  }
  for (size_t i = 0; !found && rememberedLength > 0 && i < stored; ++i) {
    if (SameStartIgnoringCase(files[i].name.c_str(), path, rememberedLength)) {
      selected = static_cast<int>(i);
      found = true;
    }
  }

  int top = 0;
  KeyCode ended = key::kNone;
  WindowHandle window = PickList(kit, x, y, width, rows, title, static_cast<int>(stored),
                                 items.data(), top, selected, ended);
  CloseWindow(kit, std::move(window));
  if (selected < 0 || selected >= static_cast<int>(stored)) selected = 0;
  std::string chosen = files[selected].name.c_str();
  const dos::DiskPath chosenDisk = entries[files[selected].entry].diskName;
  items.Reset();
  files.Reset();

  if (ended == key::kEscape) return ended;
  // The whole name from the table, never cut out of the display line.
  std::snprintf(path, kPathBufferSize, "%s%s", shownDirectory.c_str(), chosen.c_str());
  // The note as listed, in the folder listed.
  if (chosenNote) *chosenNote = folder.IsOpen() ? chosenDisk : directory / chosenDisk;
  return ended;
}

void ReadDocumentLine(char* buffer, int limit, dos::File& file) {
  // Skips count bytes; false when the file ends first.
  auto skip = [&file](long count) {
    for (long i = 0; i < count; ++i)
      if (file.GetChar() < 0) return false;
    return true;
  };
  int n = 0;
  while (n < limit) {
    int c = file.GetChar();
    if (c < 0 || c == 0x0A || c == 0x0D) break;
    if (c < 0x80) {
      if (c != 0) buffer[n++] = static_cast<char>(c);  // a NUL would end the text early
      continue;
    }
    if (c <= 0xBF) continue;
    bool more;
    if (c == 0xC0) {
      more = skip(3);
    } else if (c <= 0xCF || (c >= 0xE0 && c <= 0xEF)) {
      more = skip(2);
    } else {
      // A code of variable length: one byte, a 16-bit length, that many bytes.
      more = skip(1);
      int lo = more ? file.GetChar() : -1;
      int hi = lo >= 0 ? file.GetChar() : -1;
      more = hi >= 0 && skip(lo | hi << 8);
    }
    if (!more) break;
  }
  buffer[n] = 0;
}
