// VINDBAK.CFG: the printer type and the names of the subdirectories; the configuration menu.
#include "app/config.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "ui/kit.h"

namespace {

constexpr const char* kConfigName = "VINDBAK.CFG";
// The program's files as the folder names them: one copied from DOS may hold them in small
// letters.
dos::DiskPath ConfigPath() {
  return dos::Resolve(kConfigName);
}
// Where an invalid configuration goes, so that the user's names are not lost.
constexpr const char* kOldConfigName = "VINDBAK.OUD";
constexpr int kLineSize = 80;

// The blanks behind two names are part of the file as the program writes it; reading trims them.
const char* const kDefaultNames[] = {"Financi\x89n", "Personeel ", "Gebouwen", "Onderwijs",
                                     "Diversen "};
constexpr int kDefaultCount = 5;
// The same, for a file that is rewritten in UTF-8.
const char* const kDefaultNamesUtf8[] = {"Financi\xC3\xABn", "Personeel ", "Gebouwen", "Onderwijs",
                                         "Diversen "};

enum PrinterItem : int { kEpsonItem = 1, kDeskjetItem };

const MenuRow kConfigMenu[] = {
    {"  Configuratie "},
    {"*"},
    {"%   ~Epson-compatible printer.    ", kEpsonItem},
    {"* "},
    {"%   ~Deskjet-compatible printer      ", kDeskjetItem},
    {"*"},
    {""},
};

// Stores a trimmed copy of name as the next one, and for a UTF-8 file its UTF-8 form from the
// code points kept for it; false (with the message) when memory ran out.
bool AddName(Configuration& config, const char* name, ReadResult& result,
             std::u32string_view codes = {}) {
  char trimmed[kLineSize];
  std::strncpy(trimmed, name, sizeof trimmed - 1);
  trimmed[sizeof trimmed - 1] = 0;
  // Trimming removes no ambiguous byte: the codes of the line are the name's.
  Trim(trimmed);
  if (!trimmed[0]) return true;
  HeapString& utf8 = config.subdirNamesUtf8[config.subdirCount];
  if (config.utf8) {
    std::string encoded;
    notetext::Encode(trimmed, codes, encoded);
    if (!utf8.Assign(encoded.c_str())) {
      result.Add("Geheugenprobleem!");
      return false;
    }
  }
  if (!config.subdirNames[config.subdirCount].Assign(trimmed)) {
    utf8.Reset();
    result.Add("Geheugenprobleem!");
    return false;
  }
  ++config.subdirCount;
  return true;
}

// For a file that is invalid and can be neither moved aside nor deleted: run with the defaults
// rather than ask again and again.
void UseDefaults(Configuration& config, ReadResult& result) {
  config.ReleaseNames();
  config.printerType = 1;
  config.utf8 = false;
  for (const char* name : kDefaultNames)
    if (!AddName(config, name, result)) return;
}

enum class SetAside { kStays, kKept, kDeleted };

// Moves the invalid file aside under a name no earlier copy holds (VINDBAK.OUD, then
// VINDBAK.OUD.2, .3 ...), so that the names kept the first time are never lost; keptAs gets that
// name. Where it cannot be moved, it is deleted.
SetAside SetAsideInvalidConfig(std::string& keptAs) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = kOldConfigName;
    if (n > 1) name += "." + std::to_string(n);
    const dos::DiskPath old = dos::Resolve(name);
    if (dos::Exists(old)) continue;
    if (dos::Rename(ConfigPath(), old)) {
      keptAs = name;
      return SetAside::kKept;
    }
    // Taken meanwhile: the next name. Any other failure is the folder's, for every name.
    if (errno != EEXIST) break;
  }
  return dos::Delete(ConfigPath()) ? SetAside::kDeleted : SetAside::kStays;
}

}  // namespace

void Configuration::ReleaseNames() {
  for (HeapString& name : subdirNames) name.Reset();
  for (HeapString& name : subdirNamesUtf8) name.Reset();
  subdirCount = 0;
}

namespace {

// Why VINDBAK.CFG could not be written.
const char* ConfigWriteFailure() {
  // A link that cannot be replaced (another user's, in a sticky folder) is left as it is.
  return dos::IsLink(ConfigPath()) ? "VINDBAK.CFG is een link en is niet te vervangen!"
                                   : "VINDBAK.CFG is niet te maken!";
}

}  // namespace

bool WriteConfig(Clock& clock, int printerType, const char* const* names, int count) {
  dos::File file;
  // Its own file under its own name: a link planted there is replaced, never written through.
  if (!file.OpenReplace(ConfigPath(), true, false)) return false;
  file.Printf(";Dit is een Configuratiebestand bij VINDBAK.EXE (%s)\n", DateText(clock).c_str());
  file.Printf("%d\n", printerType);
  for (int i = 0; i < count; ++i) file.Printf("%s\n", names[i]);
  bool ok = !file.Failed() && file.Commit();
  return file.Close() && ok;
}

namespace {

enum class ConfigParse { kRead, kInvalid, kNoMemory };

// The printer line and the names of an open VINDBAK.CFG. Invalid (nothing taken) when the first
// line after the comments is not one character.
ConfigParse ParseConfig(Configuration& config, notetext::NoteFile& file, ReadResult& result) {
  char line[kLineSize];
  ReadLine(line, sizeof line, file);
  Trim(line);
  if (std::strlen(line) != 1) return ConfigParse::kInvalid;
  // Another single character passes the test but names no printer: the choice stays.
  if (line[0] == '0') config.printerType = 0;
  if (line[0] == '1') config.printerType = 1;

  config.ReleaseNames();
  config.utf8 = file.encoding() == notetext::Encoding::kUtf8;
  bool whole = true;
  while (whole && config.subdirCount < Configuration::kMaxSubdirs &&
         ReadLine(line, sizeof line, file))
    whole = AddName(config, line, result, file.CodesBefore(notetext::CountAmbiguous(line)));
  return whole ? ConfigParse::kRead : ConfigParse::kNoMemory;
}

ReadResult ReadConfigFile(Configuration& config, Clock& clock, ConfigWrite& done) {
  ReadResult result;
  for (int pass = 0;; ++pass) {
    if (!dos::Exists(ConfigPath())) {
      if (!WriteConfig(clock, 1, kDefaultNames, kDefaultCount)) {
        result.Add("%s", ConfigWriteFailure());
        return result;
      }
      done.defaults = true;
    }
    notetext::NoteFile file;
    if (!file.Open(ConfigPath(), "rt")) {
      result.Add("VINDBAK.CFG is niet te openen!");
      return result;
    }
    ConfigParse parsed = ParseConfig(config, file, result);
    file.Close();
    if (parsed == ConfigParse::kInvalid) {
      // One message and one attempt: a file that will not go away, or a default that does not
      // read back, must not keep the program asking.
      if (pass == 0) {
        result.Add("Ongeldig Configuratiebestand!");
        SetAside gone = SetAsideInvalidConfig(done.invalidKeptAs);
        if (gone == SetAside::kKept)
          result.Add("Het ongeldige bestand staat nu in %s!", done.invalidKeptAs.c_str());
        if (gone != SetAside::kStays) continue;
      }
      UseDefaults(config, result);
      return result;
    }
    result.ok = parsed == ConfigParse::kRead;
    return result;
  }
}

}  // namespace

ReadResult ReadConfig(Configuration& config, Clock& clock, ConfigWrite* wrote) {
  ConfigWrite done;
  ReadResult result = ReadConfigFile(config, clock, done);
  if (wrote) *wrote = done;
  return result;
}

ConfigState ReadConfigWithoutWriting(Configuration& config) {
  const dos::DiskPath path = ConfigPath();
  if (!dos::Exists(path)) return ConfigState::kMissing;
  notetext::NoteFile file;
  if (!file.Open(path)) return ConfigState::kUnreadable;
  ReadResult ignored;
  ConfigParse parsed = ParseConfig(config, file, ignored);
  const bool failed = file.Failed();
  file.Close();
  if (failed) return ConfigState::kUnreadable;
  if (parsed == ConfigParse::kInvalid) return ConfigState::kInvalid;
  return parsed == ConfigParse::kRead ? ConfigState::kRead : ConfigState::kNoMemory;
}

void ConfigMenu(Kit& kit, Configuration& config) {
  // Names cut short by a lack of memory (after its message) would replace the file's own.
  ReadResult read = ReadConfig(config, kit.clock);
  ShowMessages(kit, read);
  if (!read.ok) return;
  ScreenLayer screen(kit, [&] {
    ClearScreen(kit);
    StatusLine(kit, kMainStatusLine);
  });
  for (;;) {
    int item = config.printerType == 0   ? kEpsonItem
               : config.printerType == 1 ? kDeskjetItem
                                         : kNoItem;
    KeyCode k = PopupMenu(kit, -1, -1, kConfigMenu, item);
    if (k == key::kEnter && item != kNoItem) {
      config.printerType = item == kEpsonItem ? 0 : 1;
      break;
    }
    if (k == key::kEscape) break;
  }
  // Rewritten also after Escape, so that the file carries today's date.
  // In the encoding the file was read in.
  bool written;
  const auto& names = config.utf8 ? config.subdirNamesUtf8 : config.subdirNames;
  if (config.subdirCount > 0) {
    const char* lines[Configuration::kMaxSubdirs];
    for (int i = 0; i < config.subdirCount; ++i) lines[i] = names[i].c_str();
    written = WriteConfig(kit.clock, config.printerType, lines, config.subdirCount);
  } else {
    written = WriteConfig(kit.clock, config.printerType,
                          config.utf8 ? kDefaultNamesUtf8 : kDefaultNames, kDefaultCount);
  }
  if (!written) ShowError(kit, "%s", ConfigWriteFailure());
}
