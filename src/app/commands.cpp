// The commands of the command line.
#include "app/commands.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "access/note_lines.h"
#include "access/viewer.h"
#include "app/config.h"
#include "app/main_menu.h"
#include "app/state.h"
#include "app/subdir_menu.h"
#include "index/index_file.h"
#include "index/keyword_table.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/locale_text.h"
#include "platform/note_text.h"
#include "search/search.h"
#include "ui/program_messages.h"

namespace {

// Standard output, gathered and written in large pieces; a failed write is told once.
class Output {
 public:
  Output(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
  std::string& text() { return text_; }
  void MaybeFlush() {
    if (text_.size() >= (1u << 16)) Flush();
  }
  // false after a failed write (told on err).
  bool Flush() {
    if (failed_) return false;
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size())
      failed_ = true;
    text_.clear();
    if (!failed_ && std::fflush(out_) != 0) failed_ = true;
    if (failed_) std::fprintf(err_, "vindbak: standaarduitvoer: %s\n", std::strerror(errno));
    return !failed_;
  }

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::string text_;
  bool failed_ = false;
};

// A folder of VINDBAK.CFG that a command reads.
struct NamedFolder {
  dos::DiskPath entry;  // the directory as the program enters it
  std::string shown;    // the same, for the paths printed
  std::string name;     // the configured name, for messages (UTF-8)
};

// Whether a typed folder name stands for configured name `name`, entered as `entry`: the name or
// the directory, without regard to ASCII case; a '/' behind it (from completion) is no part of it.
bool NamesFolder(std::string_view typed, const char* name, const dos::DiskPath& entry) {
  while (typed.size() > 1 && typed.back() == '/') typed.remove_suffix(1);
  return cp437::SameIgnoringAsciiCase(typed, name) ||
         cp437::SameIgnoringAsciiCase(typed, dos::Shown(entry));
}

// A path typed on the command line (UTF-8): as given where it exists, else resolved as a typed
// name is, without regard to case, where code page 437 can spell it.
dos::DiskPath TypedPath(const std::string& utf8, const dos::Folder& in = dos::Folder()) {
  const dos::DiskPath given = in / dos::DiskPath::FromDisk(utf8);
  if (dos::Exists(given)) return given;
  bool lossless = false;
  const std::string cp = cp437::FromUtf8(utf8, &lossless);
  return lossless ? dos::Resolve(cp, in) : given;
}

// The folders a command reads: those given with --map, each once, in the order given; else every
// configured folder that exists. false (after the message) on an error.
bool ChooseFolders(const CommandLine& command, localetext::Encoder& encoder, std::FILE* err,
                   std::vector<NamedFolder>& folders) {
  Configuration config;
  switch (ReadConfigWithoutWriting(config)) {
    case ConfigState::kRead:
      break;
    case ConfigState::kMissing:
      std::fprintf(err,
                   "vindbak: geen VINDBAK.CFG in deze directory; start vindbak in de directory met "
                   "je notities\n");
      return false;
    case ConfigState::kUnreadable:
      std::fprintf(err, "vindbak: VINDBAK.CFG is niet te lezen: %s\n", std::strerror(errno));
      return false;
    case ConfigState::kInvalid:
      std::fprintf(err, "vindbak: VINDBAK.CFG is ongeldig (de tweede regel is geen printer)\n");
      return false;
    case ConfigState::kNoMemory:
      std::fprintf(err, "vindbak: Geheugenprobleem!\n");
      return false;
  }
  struct Configured {
    std::string name;
    dos::DiskPath entry;
    bool exists;
  };
  std::vector<Configured> configured;
  for (int i = 0; i < config.subdirCount; ++i) {
    dos::DiskPath entry;
    const bool exists = SubdirEntryName(config.subdirNames[i].c_str(), entry);
    configured.push_back({config.subdirNames[i].c_str(), entry, exists});
  }
  std::vector<size_t> chosen;
  if (command.folders.empty()) {
    for (size_t i = 0; i < configured.size(); ++i)
      if (configured[i].exists) chosen.push_back(i);
  }
  for (const std::string& asked : command.folders) {
    const std::string typed = cp437::FromUtf8(encoder.ToUtf8(asked));
    size_t found = configured.size();
    for (size_t i = 0; i < configured.size() && found == configured.size(); ++i)
      if (NamesFolder(typed, configured[i].name.c_str(), configured[i].entry)) found = i;
    if (found == configured.size()) {
      std::fprintf(err, "vindbak: geen map '%s' in VINDBAK.CFG\n", asked.c_str());
      return false;
    }
    if (!configured[found].exists) {
      std::fprintf(err, "vindbak: map %s bestaat niet\n",
                   cp437::ToUtf8(configured[found].name).c_str());
      return false;
    }
    bool twice = false;
    for (size_t c : chosen) twice = twice || c == found;
    if (!twice) chosen.push_back(found);
  }
  for (size_t i : chosen) {
    const Configured& c = configured[i];
    folders.push_back({c.entry, c.entry.Bytes(), cp437::ToUtf8(c.name)});
  }
  return true;
}

// How many threads read notes side by side: most of the time goes to opening files and folding
// their text.
size_t ReaderThreads(size_t count) {
  constexpr size_t kNotesPerThread = 64;
  constexpr size_t kMaxThreads = 8;
  return std::min<size_t>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
                           count / kNotesPerThread + 1});
}

// Calls work(i, state) for every i below count in threads of their own (each with its own state
// from makeState()), and take(i) in the caller's thread for every i in order as soon as work(i)
// is done.
template <typename MakeState, typename Work, typename Take>
void InOrder(size_t count, MakeState makeState, Work work, Take take) {
  const size_t threads = ReaderThreads(count);
  if (threads <= 1) {
    auto state = makeState();
    for (size_t i = 0; i < count; ++i) {
      work(i, state);
      take(i);
    }
    return;
  }
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
  for (size_t i = 0; i < count; ++i) done[i].store(false, std::memory_order_relaxed);
  std::atomic<size_t> next{0};
  auto run = [&] {
    auto state = makeState();
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      work(i, state);
      done[i].store(true, std::memory_order_release);
      done[i].notify_one();
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 0; t < threads; ++t) helpers.emplace_back(run);
  for (size_t i = 0; i < count; ++i) {
    done[i].wait(false, std::memory_order_acquire);
    take(i);
  }
  for (std::thread& h : helpers) h.join();
}

// Calls work(i) for every i below count, several at a time.
template <typename Work>
void ForEachNote(size_t count, Work work) {
  InOrder(
      count, [] { return 0; }, [&](size_t i, int) { work(i); }, [](size_t) {});
}

// Opens a folder for reading; false (after the message) when it cannot be read.
bool OpenFolder(const NamedFolder& folder, dos::Folder& open, std::FILE* err) {
  if (dos::CanList(folder.entry) && open.Open(folder.entry)) return true;
  std::fprintf(err, "vindbak: map %s is niet te lezen: %s\n", folder.shown.c_str(),
               std::strerror(errno));
  return false;
}

void TellMessages(const NamedFolder& folder, const ReadResult& result, std::FILE* err) {
  for (int i = 0; i < result.count; ++i)
    std::fprintf(err, "vindbak: %s: %s\n", folder.shown.c_str(),
                 cp437::ToUtf8(result.messages[i]).c_str());
}

// The colours of grep, from GREP_COLORS where it sets them: SGR parameters for the matches, the
// note's name, the line number and the separators; an empty one colours nothing.
struct GrepColours {
  std::string match = "01;31", name = "35", line = "32", separator = "36";
  bool eraseLine = true;  // \33[K after each colour, so that a coloured background ends there

  static GrepColours FromEnvironment() {
    GrepColours c;
    const char* spec = std::getenv("GREP_COLORS");
    if (!spec) return c;
    std::string_view rest = spec;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view item = rest.substr(0, colon);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      const size_t equals = item.find('=');
      const std::string_view key = item.substr(0, equals);
      const std::string value(equals == std::string_view::npos ? "" : item.substr(equals + 1));
      if (value.find_first_not_of("0123456789;") != std::string::npos) continue;
      if (key == "mt" || key == "ms")
        c.match = value;
      else if (key == "fn")
        c.name = value;
      else if (key == "ln")
        c.line = value;
      else if (key == "se")
        c.separator = value;
      else if (key == "ne")
        c.eraseLine = false;
    }
    return c;
  }
  void Start(const std::string& sgr, std::string& out) const {
    if (sgr.empty()) return;
    out += "\33[";
    out += sgr;
    out += eraseLine ? "m\33[K" : "m";
  }
  void End(const std::string& sgr, std::string& out) const {
    if (!sgr.empty()) out += eraseLine ? "\33[m\33[K" : "\33[m";
  }
};

// Colours when asked, or by default on a terminal that shows them and without NO_COLOR.
bool WantColour(ColourChoice choice, std::FILE* out) {
  if (choice != ColourChoice::kAuto) return choice == ColourChoice::kAlways;
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && noColour[0]) return false;
  const char* term = std::getenv("TERM");
  if (!term || !term[0] || std::strcmp(term, "dumb") == 0) return false;
  return localetext::IsTerminal(out);
}

// One line of a note, as the reader holds it (CP437), and for a UTF-8 note the code points of its
// ambiguous bytes.
struct NoteLine {
  std::string text;
  std::u32string codes;
};

// Line `number` (1-based) of the note as a whole, for a line the viewer holds in pieces.
bool ReadWholeLine(const dos::DiskPath& note, long number, NoteLine& line) {
  notetext::NoteFile file;
  if (!file.OpenHeld(note) || !file.IsHeld()) return false;
  std::string_view text = file.HeldBytes();
  if (const void* end = std::memchr(text.data(), 0x1A, text.size()))
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text.data()));
  size_t start = 0;
  for (long n = 1; n < number; ++n) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) return false;
    start = lf + 1;
  }
  const size_t lf = text.find('\n', start);
  const size_t end = lf == std::string_view::npos ? text.size() : lf;
  line.text.clear();
  line.codes.clear();
  const notetext::Kept& kept = file.kept();
  auto code = std::lower_bound(kept.offsets.begin(), kept.offsets.end(), start);
  for (size_t i = start; i < end; ++i) {
    // Reading in text mode drops carriage returns; so does the line shown.
    if (text[i] == '\r') continue;
    line.text.push_back(text[i]);
    if (code != kept.offsets.end() && *code == i) {
      line.codes.push_back(kept.codes[static_cast<size_t>(code - kept.offsets.begin())]);
      ++code;
    }
  }
  return true;
}

// Appends part of a line as UTF-8; a UTF-8 note's part takes its code points from codes, which
// moves past them. For a terminal, its control characters are shown, not obeyed.
void AppendText(std::string_view part, notetext::Encoding encoding, std::u32string_view& codes,
                bool forTerminal, std::string& out) {
  std::string shown;
  std::string& to = forTerminal ? shown : out;
  if (encoding == notetext::Encoding::kUtf8)
    notetext::Encode(part, codes, to);
  else
    localetext::AppendCp437AsUtf8(part, to);
  if (forTerminal) localetext::AppendForTerminal(shown, out);
}

// Appends a note's path (its disk bytes); for a terminal with its control characters shown.
void AppendPath(std::string_view path, bool forTerminal, std::string& out) {
  if (forTerminal)
    localetext::AppendForTerminal(path, out);
  else
    out += path;
}

// A keyword as its UTF-8 note writes it, where the index's code page 437 holds a stand-in or a
// glyph for it: found again on its line. false when the note holds it no more, or is no UTF-8
// note.
bool AppendNoteKeyword(const dos::DiskPath& note, long number, std::string_view keyword,
                       localetext::Encoder& encoder, bool forTerminal, std::string& out) {
  NoteLine line;
  if (!ReadWholeLine(note, number, line) || line.codes.empty()) return false;
  const size_t tilde = line.text.find('~');
  const size_t at = line.text.find(keyword, tilde == std::string::npos ? 0 : tilde);
  if (at == std::string::npos) return false;
  const size_t before = notetext::CountAmbiguous(std::string_view(line.text).substr(0, at));
  const size_t count = notetext::CountAmbiguous(keyword);
  if (before + count > line.codes.size()) return false;
  std::u32string_view codes = std::u32string_view(line.codes).substr(before, count);
  std::string utf8;
  notetext::Encode(keyword, codes, utf8);
  if (forTerminal) {
    std::string shown;
    localetext::AppendForTerminal(utf8, shown);
    utf8.swap(shown);
  }
  encoder.Append(utf8, out);
  return true;
}

}  // namespace

int RunKeywordsCommand(const CommandLine& command, std::FILE* out, std::FILE* err) {
  localetext::Encoder encoder;
  std::vector<NamedFolder> folders;
  if (!ChooseFolders(command, encoder, err, folders)) return 2;
  // On the heap: the keyword table is large.
  auto table = std::make_unique<KeywordTable>();
  Output output(out, err);
  const bool forTerminal = localetext::IsTerminal(out);
  int status = 0;
  for (const NamedFolder& folder : folders) {
    if (!OpenFolder(folder, table->folder, err)) {
      status = 2;
      continue;
    }
    ReadResult read = UpdateIndex(*table, IndexWrite::kNever);
    TellMessages(folder, read, err);
    if (!read.ok || read.count > 0) status = 2;
    // Each note read once for its lines, however many keywords it holds, several at a time.
    std::unordered_map<std::string_view, size_t> noteOf;
    std::vector<const char*> names;
    std::vector<size_t> entryNote(static_cast<size_t>(table->keywordCount));
    for (int k = 0; k < table->keywordCount; ++k) {
      const HeapString& disk = table->table[k].diskName;
      auto [at, added] =
          noteOf.try_emplace(std::string_view(disk.c_str(), disk.size()), names.size());
      if (added) names.push_back(disk.c_str());
      entryNote[static_cast<size_t>(k)] = at->second;
    }
    std::vector<NoteLines> lines(names.size());
    std::vector<std::string> shown(names.size());
    ForEachNote(names.size(), [&](size_t i) {
      // The entry's name is the note's name on disk.
      lines[i].Read(table->folder / dos::DiskPath::FromDisk(names[i]));
      shown[i] = folder.shown + "/" + names[i];
    });
    for (int k = 0; k < table->keywordCount; ++k) {
      const KeywordEntry& e = table->table[k];
      const size_t note = entryNote[static_cast<size_t>(k)];
      std::string& text = output.text();
      AppendPath(shown[note], forTerminal, text);
      text += ':';
      const long line = lines[note].PhysicalLine(e.line);
      text += std::to_string(line);
      text += ':';
      const std::string_view keyword(e.keyword.c_str(), e.keyword.size());
      if (notetext::CountAmbiguous(keyword) == 0 ||
          !AppendNoteKeyword(table->folder / dos::DiskPath::FromDisk(names[note]), line, keyword,
                             encoder, forTerminal, text)) {
        if (forTerminal) {
          std::string utf8, shownKeyword;
          localetext::AppendCp437AsUtf8(keyword, utf8);
          localetext::AppendForTerminal(utf8, shownKeyword);
          encoder.Append(shownKeyword, text);
        } else {
          encoder.AppendCp437(keyword, text);
        }
      }
      text += '\n';
      output.MaybeFlush();
    }
    // Each folder tells its own unreadable notes.
    table->Leave();
  }
  if (!output.Flush()) return 2;
  return status;
}

int RunSearchCommand(const CommandLine& command, std::FILE* out, std::FILE* err) {
  localetext::Encoder encoder;
  std::vector<NamedFolder> folders;
  if (!ChooseFolders(command, encoder, err, folders)) return 2;
  const search::Query query =
      search::Query::Parse(encoder.ToUtf8(command.searchText), notetext::Encoding::kUtf8);
  if (query.Empty()) {
    std::fprintf(err, "vindbak: zoek: geen woord om te zoeken\n");
    return 2;
  }
  const bool colour = WantColour(command.colour, out);
  // What goes to a terminal (or is coloured for one) shows the notes' control characters.
  const bool forTerminal = colour || localetext::IsTerminal(out);
  const GrepColours colours = GrepColours::FromEnvironment();
  Output output(out, err);
  bool found = false, failed = false;

  // What one note gives: its lines as printed (UTF-8), or that it could not be read.
  struct NoteOutput {
    std::string text;
    bool unreadable = false;
  };
  // Each reader thread folds with matchers of its own.
  struct Matchers {
    search::Matcher lines, wholeLines;
  };
  for (const NamedFolder& folder : folders) {
    dos::Folder open;
    if (!OpenFolder(folder, open, err)) {
      failed = true;
      continue;
    }
    const std::vector<dos::DirEntry> notes = search::FolderNotes(open.Here());
    std::vector<NoteOutput> outputs(notes.size());
    // Where a line's path starts: "Map/NAAM.VBK" and its separator, coloured or not.
    auto name = [&](const std::string& shown, std::string& text) {
      if (colour) colours.Start(colours.name, text);
      AppendPath(shown, forTerminal, text);
      if (colour) colours.End(colours.name, text);
    };
    auto separator = [&](std::string& text) {
      if (colour) colours.Start(colours.separator, text);
      text += ':';
      if (colour) colours.End(colours.separator, text);
    };
    auto search = [&](size_t i, Matchers& m) {
      const dos::DiskPath& note = notes[i].diskName;
      std::string& text = outputs[i].text;
      std::string shown;
      long lastLine = 0;
      NoteLine whole;
      const search::NoteResult result =
          search::SearchNote(m.lines, note, notes[i].name, [&](const search::Hit& hit) {
            if (shown.empty()) {
              shown = folder.shown + "/" + note.Bytes();
              if (command.namesOnly) {
                name(shown, text);
                text += '\n';
              }
            }
            // A line longer than the viewer's holds several of its lines: printed once, whole.
            if (command.namesOnly || hit.fileLine == lastLine) return;
            lastLine = hit.fileLine;
            std::string_view line = hit.text;
            std::u32string_view codes = hit.codes;
            const std::vector<search::Span>* spans = hit.spans;
            if (hit.piece && ReadWholeLine(note, hit.fileLine, whole)) {
              line = whole.text;
              codes = whole.codes;
              spans = &m.wholeLines.Find(line, hit.encoding, codes).spans;
            }
            name(shown, text);
            separator(text);
            if (colour) colours.Start(colours.line, text);
            text += std::to_string(hit.fileLine);
            if (colour) colours.End(colours.line, text);
            separator(text);
            size_t at = 0;
            if (colour) {
              for (const search::Span& span : *spans) {
                if (span.begin < at || span.end > line.size()) continue;
                AppendText(line.substr(at, span.begin - at), hit.encoding, codes, forTerminal,
                           text);
                colours.Start(colours.match, text);
                AppendText(line.substr(span.begin, span.end - span.begin), hit.encoding, codes,
                           forTerminal, text);
                colours.End(colours.match, text);
                at = span.end;
              }
            }
            AppendText(line.substr(at), hit.encoding, codes, forTerminal, text);
            text += '\n';
          });
      outputs[i].unreadable = result == search::NoteResult::kUnreadable;
    };
    InOrder(
        notes.size(),
        [&query] {
          return Matchers{search::Matcher(query), search::Matcher(query)};
        },
        search,
        [&](size_t i) {
          NoteOutput& o = outputs[i];
          if (o.unreadable) {
            std::string path;
            AppendPath(folder.shown + "/" + notes[i].diskName.Bytes(), localetext::IsTerminal(err),
                       path);
            std::fprintf(err, "vindbak: %s is niet te lezen\n", path.c_str());
            failed = true;
          }
          if (o.text.empty()) return;
          found = true;
          encoder.Append(o.text, output.text());
          std::string().swap(o.text);
          output.MaybeFlush();
        });
  }
  if (!output.Flush()) return 2;
  if (failed) return 2;
  return found ? 0 : 1;
}

// A path that is no entry but starts with a note and a line, as zoek and grep print them
// (PAD:REGEL or PAD:REGEL:tekst, a line fzf hands over whole): the note, the line in *line.
// The first such note wins, so a ':' in the note's own name stays part of it.
std::string NoteOfLineReference(const std::string& path, long* line) {
  if (path.empty() || dos::Exists(dos::DiskPath::FromDisk(path))) return path;
  for (size_t colon = path.find(':'); colon != std::string::npos;
       colon = path.find(':', colon + 1)) {
    size_t end = colon + 1;
    while (end < path.size() && path[end] >= '0' && path[end] <= '9') ++end;
    if (end == colon + 1 || (end < path.size() && path[end] != ':')) continue;
    const std::string note = path.substr(0, colon);
    if (!dos::IsRegularFile(dos::DiskPath::FromDisk(note))) continue;
    long n = 0;
    for (size_t i = colon + 1; i < end && n < 100000000; ++i) n = n * 10 + (path[i] - '0');
    *line = n < 1 ? 1 : n;
    return note;
  }
  return path;
}

bool PlanShow(const CommandLine& command, ShowPlan& plan, std::string& error) {
  Configuration config;
  // The printer of the notes' directory, where the command runs in it.
  if (ReadConfigWithoutWriting(config) == ConfigState::kRead) plan.printerType = config.printerType;
  localetext::Encoder encoder;
  long referenced = 0;
  const std::string path = NoteOfLineReference(encoder.ToUtf8(command.path), &referenced);
  const long wanted = command.line > 0 ? command.line : referenced;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  dos::Folder in;
  if (!dir.empty() && !in.Open(TypedPath(dir))) {
    error = "toon: map " + dir + " is niet te openen: " + std::strerror(errno);
    return false;
  }
  plan.note = name.empty() ? dos::DiskPath() : TypedPath(name, in);
  NoteLines lines;
  errno = 0;
  const bool file = !name.empty() && dos::IsRegularFile(plan.note);
  if (!file || !lines.Read(plan.note)) {
    // A folder, a FIFO or a device is there, so the system gives no reason of its own.
    std::string why = errno != 0                                    ? std::strerror(errno)
                      : file                                        ? std::string()
                      : name.empty() || dos::IsDirectory(plan.note) ? std::strerror(EISDIR)
                                                                    : "geen gewoon bestand";
    error = "toon: " + path + " is niet te openen" + (why.empty() ? why : ": " + why);
    return false;
  }
  long start = wanted > 0 ? lines.ViewerLine(wanted) : 0;
  plan.startLine = static_cast<int16_t>(start > INT16_MAX ? INT16_MAX : start);
  if (!command.word.empty()) {
    // As if typed in the viewer's search form.
    plan.searchText = cp437::FromUtf8(encoder.ToUtf8(command.word));
    search::Matcher matcher(search::Query::Parse(plan.searchText));
    plan.found = search::SearchNote(matcher, plan.note, dos::Shown(plan.note),
                                    [](const search::Hit&) {}) == search::NoteResult::kFound;
  }
  return true;
}

int RunShow(Kit& kit, const ShowPlan& plan) {
  StartupPalettes palettes;
  VideoStart(kit);
  SaveStartScreen(kit);
  // The program's colours at once: a fade would only keep the note from the user.
  const bool vga = SetProgramColours(kit, palettes);
  if (vga) {
    SetBackground(kit, 0x8F, ' ');
    FadePalette(kit, palettes.programPalette, 64);
  }
  const bool searching = !plan.searchText.empty();
  if (searching) {
    kit.searchText = plan.searchText;
    // The viewer then opens at its start, as its own search says it.
    if (!plan.found) ShowError(kit, "Niet gevonden: %.49s", plan.searchText.c_str());
  }
  int16_t shown = ViewTextFile(kit, plan.printerType, plan.note, plan.startLine, searching);
  SetBlink(kit, true);
  RestoreStartScreen(kit);
  if (vga) FadePalette(kit, palettes.savedPalette, 64);
  return shown == 1 ? 0 : 2;
}
