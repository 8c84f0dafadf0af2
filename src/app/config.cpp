// VINDBAK.CFG: the printer type and the names of the subdirectories; the configuration menu.
#include "app/config.h"

#include <cstring>

#include "app/messages.h"
#include "platform/dos_files.h"
#include "ui/kit.h"

namespace {

constexpr const char* kConfigName = "VINDBAK.CFG";
// Where an invalid configuration goes, so that the user's names are not lost.
constexpr const char* kOldConfigName = "VINDBAK.OUD";
constexpr int kLineSize = 80;

// The blanks behind two names are part of the file as it has always been written; reading trims
// them.
const char* const kDefaultNames[] = {"Financi\x89n", "Personeel ", "Gebouwen", "Onderwijs",
                                     "Diversen "};
constexpr int kDefaultCount = 5;

const char* const kConfigMenu[] = {
    "  Configuratie ",
    "*",
    "%   ~Epson-compatible printer.    ",
    "* ",
    "%   ~Deskjet-compatible printer      ",
    "*",
    "",
};

void ReleaseNames(Program& p) {
  for (HeapString& name : p.subdirNames) name.Reset();
  p.subdirCount = 0;
}

// Stores a trimmed copy of name as the next one; false (after the message) when memory ran out.
bool AddName(Program& p, const char* name) {
  char trimmed[kLineSize];
  std::strncpy(trimmed, name, sizeof trimmed - 1);
  trimmed[sizeof trimmed - 1] = 0;
  Trim(trimmed);
  if (!trimmed[0]) return true;
  if (!p.subdirNames[p.subdirCount].Assign(trimmed)) {
    ShowError(p, "Geheugenprobleem!");
    return false;
  }
  ++p.subdirCount;
  return true;
}

// For a file that is invalid and can be neither moved aside nor deleted: run with the defaults
// rather than ask again and again.
void UseDefaults(Program& p) {
  ReleaseNames(p);
  p.printerType = 1;
  for (const char* name : kDefaultNames)
    if (!AddName(p, name)) return;
}

// Moves the invalid file aside (an older copy gives way), else deletes it. false when it stays.
bool SetAsideInvalidConfig() {
  if (dos::Rename(kConfigName, kOldConfigName)) return true;
  if (dos::IsRegularFile(kOldConfigName) && dos::Delete(kOldConfigName) &&
      dos::Rename(kConfigName, kOldConfigName))
    return true;
  return dos::Delete(kConfigName);
}

}  // namespace

namespace {
bool ReadWholeConfig(Program& p);
}  // namespace

bool WriteConfig(Program& p, int printerType, const char* const* names, int count) {
  dos::File file;
  if (!file.OpenReplace(kConfigName, true)) return false;
  file.Printf(";Dit is een Configuratiebestand bij VINDBAK.EXE (%s)\n", DateText(p.kit));
  file.Printf("%d\n", printerType);
  for (int i = 0; i < count; ++i) file.Printf("%s\n", names[i]);
  bool ok = !file.Failed() && file.Commit();
  return file.Close() && ok;
}

void ReadConfig(Program& p) {
  ReadWholeConfig(p);
}

namespace {
// ReadConfig's work; false when memory ran out before every name was held, so that the names
// in memory are not the file's and must not be written back over it.
bool ReadWholeConfig(Program& p) {
  for (int pass = 0;; ++pass) {
    if (!dos::Exists(kConfigName) && !WriteConfig(p, 1, kDefaultNames, kDefaultCount)) {
      ShowError(p, "VINDBAK.CFG is niet te maken!");
      return true;
    }
    dos::File file;
    if (!file.Open(kConfigName, "rt")) {
      ShowError(p, "VINDBAK.CFG is niet te openen!");
      return true;
    }
    char line[kLineSize];
    ReadLine(line, sizeof line, file);
    Trim(line);
    if (std::strlen(line) != 1) {
      file.Close();
      // One message and one attempt: a file that will not go away, or a default that does not
      // read back, must not keep the program asking.
      if (pass == 0) {
        ShowError(p, "Ongeldig Configuratiebestand!");
        if (SetAsideInvalidConfig()) continue;
      }
      UseDefaults(p);
      return true;
    }
    // Another single character passes the test but names no printer: the choice stays.
    if (line[0] == '0') p.printerType = 0;
    if (line[0] == '1') p.printerType = 1;

    ReleaseNames(p);
    bool whole = true;
    while (whole && p.subdirCount < Program::kMaxSubdirs && ReadLine(line, sizeof line, file))
      whole = AddName(p, line);
    file.Close();
    return whole;
  }
}
}  // namespace

void ConfigMenu(Program& p) {
  // Names cut short by a lack of memory (after its message) would replace the file's own.
  if (!ReadWholeConfig(p)) return;
  ClearScreen(p.kit);
  StatusLine(p.kit, kMainStatusLine);
  for (;;) {
    int selection = (p.printerType + 1) * 2;
    KeyCode k = PopupMenu(p.kit, -1, -1, kConfigMenu, selection);
    if (k == key::kEnter && (selection == 2 || selection == 4)) {
      p.printerType = static_cast<int16_t>(selection / 2 - 1);
      break;
    }
    if (k == key::kEscape) break;
  }
  // Rewritten also after Escape, so that the file carries today's date.
  bool written;
  if (p.subdirCount > 0) {
    const char* names[Program::kMaxSubdirs];
    for (int i = 0; i < p.subdirCount; ++i) names[i] = p.subdirNames[i].c_str();
    written = WriteConfig(p, p.printerType, names, p.subdirCount);
  } else {
    written = WriteConfig(p, p.printerType, kDefaultNames, kDefaultCount);
  }
  if (!written) ShowError(p, "VINDBAK.CFG is niet te maken!");
}
