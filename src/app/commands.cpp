// The commands of the command line.
#include "app/commands.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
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
struct Folder {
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
dos::DiskPath TypedPath(const std::string& utf8) {
  const dos::DiskPath given = dos::DiskPath::FromDisk(utf8);
  if (dos::Exists(given)) return given;
  bool lossless = false;
  const std::string cp = cp437::FromUtf8(utf8, &lossless);
  return lossless ? dos::Resolve(cp) : given;
}

// The folders a command reads: those given with --map, each once, in the order given; else every
// configured folder that exists. false (after the message) on an error.
bool ChooseFolders(const CommandLine& command, localetext::Encoder& encoder, std::FILE* err,
                   std::vector<Folder>& folders) {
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

// Enters a folder for reading; false (after the message) when it cannot be read.
bool EnterFolder(const Folder& folder, std::FILE* err) {
  if (dos::CanList(folder.entry) && dos::ChangeDir(folder.entry)) return true;
  std::fprintf(err, "vindbak: map %s is niet te lezen: %s\n", folder.shown.c_str(),
               std::strerror(errno));
  return false;
}

void TellMessages(const Folder& folder, const ReadResult& result, std::FILE* err) {
  for (int i = 0; i < result.count; ++i)
    std::fprintf(err, "vindbak: %s: %s\n", folder.shown.c_str(),
                 cp437::ToUtf8(result.messages[i]).c_str());
}

}  // namespace

int RunKeywordsCommand(const CommandLine& command, std::FILE* out, std::FILE* err) {
  localetext::Encoder encoder;
  std::vector<Folder> folders;
  if (!ChooseFolders(command, encoder, err, folders)) return 2;
  const dos::DiskPath home = dos::CurrentDir();
  // On the heap: the keyword table is large.
  auto table = std::make_unique<KeywordTable>();
  Output output(out, err);
  int status = 0;
  for (const Folder& folder : folders) {
    if (!EnterFolder(folder, err)) {
      status = 2;
      continue;
    }
    ReadResult read = UpdateIndex(*table, IndexWrite::kNever);
    TellMessages(folder, read, err);
    if (!read.ok || read.count > 0) status = 2;
    // Each note read once for its lines, however many keywords it holds.
    struct Note {
      NoteLines lines;
      std::string shown;
    };
    std::unordered_map<std::string, Note> notes;
    for (int k = 0; k < table->keywordCount; ++k) {
      const KeywordEntry& e = table->table[k];
      auto [at, added] = notes.try_emplace(e.diskName.c_str());
      Note& note = at->second;
      if (added) {
        note.lines.Read(dos::DiskPath::FromDisk(e.diskName.c_str()));
        note.shown = folder.shown + "/" + e.diskName.c_str();
      }
      std::string& text = output.text();
      text += note.shown;
      text += ':';
      text += std::to_string(note.lines.PhysicalLine(e.line));
      text += ':';
      encoder.AppendCp437(std::string_view(e.keyword.c_str(), e.keyword.size()), text);
      text += '\n';
      output.MaybeFlush();
    }
    table->Clear();
    dos::ChangeDir(home);
  }
  if (!output.Flush()) return 2;
  return status;
}

bool PlanShow(const CommandLine& command, ShowPlan& plan, std::string& error) {
  Configuration config;
  // The printer of the notes' directory, where the command runs in it.
  if (ReadConfigWithoutWriting(config) == ConfigState::kRead) plan.printerType = config.printerType;
  localetext::Encoder encoder;
  const std::string path = encoder.ToUtf8(command.path);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!dir.empty() && !dos::ChangeDir(TypedPath(dir))) {
    error = "toon: map " + dir + " is niet te openen: " + std::strerror(errno);
    return false;
  }
  plan.note = name.empty() ? dos::DiskPath() : TypedPath(name);
  NoteLines lines;
  if (name.empty() || !dos::IsRegularFile(plan.note) || !lines.Read(plan.note)) {
    error = "toon: " + path + " is niet te openen" +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  long start = command.line > 0 ? lines.ViewerLine(command.line) : 0;
  plan.startLine = static_cast<int16_t>(start > INT16_MAX ? INT16_MAX : start);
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
  int16_t shown = ViewTextFile(kit, plan.printerType, plan.note, plan.startLine);
  SetBlink(kit, true);
  RestoreStartScreen(kit);
  if (vga) FadePalette(kit, palettes.savedPalette, 64);
  return shown == 1 ? 0 : 2;
}
