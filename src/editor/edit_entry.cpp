// The editor's entry points: one file edited and saved, and F5 in the file list.
#include "editor/edit_entry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "index/index_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/interrupt.h"
#include "platform/names.h"
#include "platform/text_lines.h"
#include "ui/program_messages.h"
#include "ui/yes_no.h"

const char* const kEditorStatusLine[] = {
    "Escape ",           "Stop  ", "F1", " Help  ", "F10", " Bewaar  ", VINDBAK_CREDIT_KEY,
    VINDBAK_CREDIT_TEXT, "",
};

namespace {

// The name field: a DOS name's 8 characters, and the widest the form's line holds.
constexpr int kNameField = 8;
constexpr int kNameFieldMax = 58;
const char* const kNameForm[] = {
    " Wijzig bestandenlijst ",
    " ",
    " Type de naam van het bestand in. Indien je een nieuw bestand",
    " wilt maken, type hier dan een nieuwe naam.",
    " ",
    " <a",
    " ",
    "",
};

// Why a new name typed in the name form makes no note, or nullptr where it makes one the file
// list shows and the index records.
const char* WhyNotANewName(const char* name) {
  if (name[0] == '.') return "Een naam die met een punt begint, is verborgen!";
  // Every reader of VINDBAK.DAT passes over a line that begins with ';', a record too.
  if (name[0] == ';') return "Een naam die met ; begint, kan niet in VINDBAK.DAT staan!";
  if (std::strchr(name, '/')) return "Een naam mag geen / bevatten!";
  for (const char* c = name; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b < 0x20 || b == 0x7F) return "Een naam mag geen stuurtekens bevatten!";
  }
  return nullptr;
}

// Whether name ends in the extension ext, without regard to ASCII case.
bool HasExtension(const std::string& name, const char* ext) {
  const size_t n = std::strlen(ext);
  if (name.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (cp437::AsciiUpper(static_cast<uint8_t>(name[name.size() - n + i])) !=
        cp437::AsciiUpper(static_cast<uint8_t>(ext[i])))
      return false;
  return true;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (cp437::AsciiUpper(static_cast<uint8_t>(*a)) != cp437::AsciiUpper(static_cast<uint8_t>(*b)))
      return false;
  return *a == *b;
}

// The system's reason for a failed save, where it is one the user can act on; null otherwise.
const char* SaveFailureReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Geen toestemming om te schrijven!";
    case ENOSPC:
      return "De schijf is vol!";
    case EDQUOT:
      return "Het schijfquotum is op!";
    case EROFS:
      return "Het bestandssysteem is alleen-lezen!";
    case EFBIG:
      return "Het bestand wordt te groot!";
    case EIO:
      return "Fout bij het schrijven naar de schijf!";
    case ENOENT:
    case ENOTDIR:
      // The folder was removed (or put aside) while the note was open: nothing can be made in it.
      return "De map van het bestand bestaat niet meer!";
    case ENAMETOOLONG:
      // The note lies, through its links, deeper than the system can name: it is not written
      // under a shorter name either.
      return "Het pad naar het bestand is te lang!";
    default:
      return nullptr;
  }
}

// "Bestand ... is niet te bewaren!" and, under it in the same box, why.
// A note that can only be saved in place, with no folder to take the copy of its old text first
// (its own is read-only, and there is no state directory), is not touched: that is the reason.
void ShowSaveFailure(Kit& kit, const dos::DiskPath& fileName, int error,
                     const dos::SaveReport& report) {
  char line[ReadResult::kMessageSize];
  std::snprintf(line, sizeof line, "Bestand %.34s is niet te bewaren!",
                dos::Shown(fileName.Name()).c_str());
  const char* reason = report.nowhereForCopy ? "Geen map om eerst de oude tekst te bewaren!"
                                             : SaveFailureReason(error);
  // Without a reason the table ends after the first line.
  const char* const table[] = {"Bericht", line, reason ? reason : "", ""};
  MessageBox(kit, table, nullptr, 50);
}

// Why a note that is there is not edited; false when it is edited after all. A long name is cut
// rather than the end of the message, which says what is wrong (a message box holds 64 characters).
bool RefusedToEdit(Kit& kit, LoadResult loaded, const dos::DiskPath& fileName) {
  const std::string shown = dos::Shown(fileName.Name());
  const char* name = shown.c_str();
  switch (loaded) {
    case LoadResult::Loaded:
    case LoadResult::NotFound:  // a new file
      return false;
    case LoadResult::OutOfMemory:
      break;
    case LoadResult::TooLong:
      ShowError(kit, "Bestand %.28s is te lang voor de editor!", name);
      break;
    case LoadResult::Unreadable:
      ShowError(kit, "Bestand %.38s is niet te lezen!", name);
      break;
    case LoadResult::HoldsNul:
      ShowError(kit, "Bestand %.15s bevat nul-tekens en is niet te wijzigen!", name);
      break;
    case LoadResult::HiddenByEndMark:
      ShowError(kit, "Bestand %.15s bevat een Ctrl-Z en is niet te wijzigen!", name);
      break;
    case LoadResult::LineTooLong:
      ShowError(kit, "Bestand %.15s heeft een regel te lang voor de editor!", name);
      break;
    case LoadResult::Utf16:
      ShowError(kit, "Bestand %.20s is UTF-16 en is niet te wijzigen!", name);
      break;
  }
  return true;
}

// Offers the text a hang-up left in recovery (a disk path) instead of the note's; true when the
// user takes it and it is now loaded in s.
// found is the notice's first line, with the note's name for its %s.
bool TakeRecoveredText(Kit& kit, EditorState& s, const dos::DiskPath& fileName,
                       const dos::DiskPath& recovery,
                       const char* foundFormat = "Van %.28s is niet bewaarde tekst gevonden:") {
  char found[72], file[72];
  std::snprintf(found, sizeof found, foundFormat, dos::Shown(fileName.Name()).c_str());
  std::snprintf(file, sizeof file, "%.60s", dos::Shown(recovery.Name()).c_str());
  const char* const notice[] = {
      " Bericht ", found, file, " ", "Ja: die tekst wijzigen, Nee: het bestand zelf.", ""};
  if (!AskYesNoAbout(kit, notice, "Herstel?")) return false;
  int capacity = s.capacity;
  ReleaseText(s);
  if (!AllocateText(s, capacity)) return false;
  LoadResult loaded = LoadTextFile(s, recovery);
  if (loaded == LoadResult::NotFound) loaded = LoadResult::Unreadable;
  if (RefusedToEdit(kit, loaded, recovery)) {
    // The user asked for the recovered text, so the note is not edited in its place either.
    ReleaseText(s);
    return false;
  }
  return true;
}

// At F9 or F10, when the note on disk is no longer the one that was loaded (someone else saved it
// meanwhile, or moved or deleted it): true when the user wants it saved all the same, which makes
// a note that is gone anew under its own name.
bool MayOverwrite(Kit& kit, const dos::DiskPath& fileName, bool gone) {
  char changed[72];
  std::snprintf(
      changed, sizeof changed,
      gone ? "Bestand %.28s is intussen verwijderd!" : "Bestand %.28s is intussen gewijzigd!",
      dos::Shown(fileName.Name()).c_str());
  const char* const notice[] = {" Bericht ", changed, " ",
                                "Ja: toch bewaren, Nee: terug naar de editor.", ""};
  return AskYesNoAbout(kit, notice, "Bewaren?");
}

// Where a stop signal left the text, for the user once the terminal is back.
void TellWhereTheTextWent(const dos::DiskPath& fileName, bool written, const dos::DiskPath& where) {
  const std::string note = PrintableName(dos::AbsolutePath(fileName).Bytes());
  if (written)
    AddExitNote("vindbak: de niet bewaarde tekst van " + note + " staat in " +
                PrintableName(dos::AbsolutePath(where).Bytes()));
  else
    AddExitNote("vindbak: de niet bewaarde tekst van " + note + " kon nergens bewaard worden!");
}

}  // namespace

KeyCode EditTextFile(Kit& kit, int left, int top, int width, int height, int capacity,
                     const dos::DiskPath& fileName, const char* title, int tabSize,
                     StringTable statusLine) {
  EditorState s;
  s.left = left;
  s.top = top;
  s.width = width;
  s.height = capacity < height ? capacity : height;
  s.tabSize = tabSize;
  if (width < 1 || s.height < 1 || !AllocateText(s, capacity)) return 0;
  // The window keeps the rows under it (the status line) when the screen gets other rows, also
  // while a box asks before the editing starts; and it stays up under the questions its saving
  // asks.
  const int below = kit.screen.Rows() - (s.top + s.height);

  dos::FileVersion loaded = dos::VersionOf(fileName);
  if (RefusedToEdit(kit, LoadTextFile(s, fileName), fileName)) return 0;

  dos::DiskPath recovery = FindRecoveryFile(fileName);
  const char* found = "Van %.28s is niet bewaarde tekst gevonden:";
  if (recovery.Empty()) {
    // A save in place that was cut off left the whole old text in its copy.
    recovery = FindOldCopy(fileName);
    found = "Van %.28s is de oude tekst bewaard gebleven:";
  }
  bool recovered = false;
  if (!recovery.Empty()) {
    recovered = TakeRecoveredText(kit, s, fileName, recovery, found);
    if (!recovered && s.capacity == 0) return 0;  // the recovered text was asked for but unusable
    // The recovered text was made from the note as it was then: a save since (a colleague's, or
    // the user's own after another hang-up) is asked about before F10 writes over it.
    dos::FileVersion madeFrom;
    if (recovered && ReadRecoveryVersion(recovery, madeFrom)) loaded = madeFrom;
  }

  KeyCode result;
  {
    // A stop signal while editing keeps the changed text in a recovery file.
    InterruptGuard guard([&s, &loaded, fileName](int) {
      if (!s.textChanged && !s.lineDirty) return;
      dos::DiskPath where;
      bool written = WriteRecoveryFile(s, fileName, &where, &loaded);
      TellWhereTheTextWent(fileName, written, where);
    });
    s.height = std::max(1, kit.screen.Rows() - below - s.top);
    bool editing = false;
    ScreenLayer window(kit, [&] {
      if (editing) DrawEditorAgain(kit, s, title, statusLine, below);
    });
    editing = true;
    if (recovered) {
      // Shown as changed: it is not yet the note's text.
      s.topLine = s.cursorLine = s.cursorColumn = 0;
      if (s.lineCount == 0) AppendLine(s, "", 0);
      FetchLine(s);
      s.textChanged = true;
    }
    result = RunEditor(kit, s, title, statusLine, recovered);
    // A text that is not saved goes back to the editor intact: the user can try again or leave
    // with Escape.
    while (result != key::kEscape) {
      dos::FileVersion now = dos::VersionOf(fileName, loaded.hashed);
      if (now != loaded) {
        if (!MayOverwrite(kit, fileName, loaded.exists && !now.exists)) {
          result = RunEditor(kit, s, title, statusLine, true);
          continue;
        }
        // A change made while the question was up is asked about again.
        if (dos::VersionOf(fileName, true) != now) continue;
        loaded = now;
      }
      dos::SaveReport report;
      if (SaveTextFile(s, fileName, &report)) break;
      const int why = errno;
      // Old bytes put back in place carry a new time; they are still the text that was loaded.
      loaded = dos::VersionOf(fileName);
      ShowSaveFailure(kit, fileName, why, report);
      if (!report.keptCopy.Empty())
        ShowError(kit, "De oude tekst staat in %.40s!", dos::Shown(report.keptCopy.Name()).c_str());
      result = RunEditor(kit, s, title, statusLine, true);
    }
  }
  // The recovered text is in the note now; its recovery file has done its work, and so have the
  // older ones of the note (else the next F5 would offer one of them over this save).
  if (recovered && result != key::kEscape) {
    DeleteRecoveryFile(recovery);
    for (dos::DiskPath older = FindRecoveryFile(fileName); !older.Empty();
         older = FindRecoveryFile(fileName))
      if (!DeleteRecoveryFile(older)) break;
  }
  ReleaseText(s);
  return result;
}

void EditFromList(Kit& kit, KeywordTable& table, char* path, dos::DiskPath& chosen) {
  // path is the file list's chosen-path buffer of kPathBufferSize bytes.
  std::string offered(path);
  char* name = FileNamePart(path);
  // The directories as the list shows them, for the title.
  const std::string directory(path, static_cast<size_t>(name - path));
  // Only the file name's dot: a directory on the path may hold one too.
  if (char* dot = std::strrchr(name, '.')) *dot = 0;

  ScreenLayer status(kit, [&] { StatusLine(kit, kMainStatusLine); });
  UpperCaseAscii(name);  // the name is offered in capitals
  std::string stem(name);
  // Room for a name longer than the field shows, and for the extension behind it.
  int capacity = static_cast<int>(kPathBufferSize - (name - path) - std::strlen(".VBK"));
  // A longer name offered is shown whole, as far as the line holds it, so that notes of a series
  // are told apart before one is edited.
  const int width = std::clamp(static_cast<int>(std::strlen(name)), kNameField, kNameFieldMax);
  KeyCode k = FormDialog(kit, -1, -1, kNameForm, {FormField{name, width, capacity}});

  // The offered note, typed in whatever case, is the listed note itself, also where its name
  // has blanks at an end (the form trims what it gives back) and also typed with its extension.
  std::string offeredStem = stem;
  Trim(offeredStem.data());
  offeredStem.resize(std::strlen(offeredStem.c_str()));
  const bool offeredNote =
      !offeredStem.empty() && (SameIgnoringCase(offeredStem.c_str(), name) ||
                               SameIgnoringCase(FileNamePart(offered.c_str()), name));
  if (k == key::kEscape || name[0] == 0) {
    // Nothing is edited; the list comes back on the file it offered.
    std::snprintf(path, kPathBufferSize, "%s", offered.c_str());
    return;
  }
  if (offeredNote) {
    // The offered file itself, as listed: its capitals in the form may be those of another note
    // too.
    std::snprintf(path, kPathBufferSize, "%s", offered.c_str());
    // Removed or renamed since the list was read: an empty editor would pass for the note.
    if (!dos::Exists(chosen)) {
      ShowError(kit, "Bestand %.28s is intussen verwijderd!", dos::Shown(chosen.Name()).c_str());
      return;
    }
  } else {
    if (const char* why = WhyNotANewName(name)) {
      ShowError(kit, "%s", why);
      std::snprintf(path, kPathBufferSize, "%s", offered.c_str());
      return;
    }
    // The whole name as typed, in capitals: a dot inside it is part of the name, and ".VBK" is
    // added only where it does not end so already.
    std::string typed = UpperCaseAscii(name);
    if (!HasExtension(typed, ".VBK")) typed += ".VBK";
    std::snprintf(path, kPathBufferSize, "%s%s", directory.c_str(), typed.c_str());
    // A typed name: an existing note of that name in another case is that note.
    chosen = dos::Resolve(typed, table.folder);
  }

  // The title shows the path.
  KeyCode result = EditTextFile(kit, 1, 1, kit.screen.Columns() - 2, kit.screen.Rows() - 3, 30000,
                                chosen, path, 4, kEditorStatusLine);
  if (result != 0) ShowMessages(kit, UpdateIndex(table));
}
