#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editor.h"
#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
#include "platform/interrupt.h"
#include "ui/names.h"
#include "ui/program_messages.h"

const char* const kEditorStatusLine[] = {
    "Escape ",           "Stop  ", "F1", " Help  ", "F10", " Bewaar  ", VINDBAK_CREDIT_KEY,
    VINDBAK_CREDIT_TEXT, "",
};

namespace {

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

// The part of a path behind its last '/'.
const char* FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

KeyCode EditTextFile(Kit& kit, int left, int top, int width, int height, int capacity,
                     const char* fileName, const char* title, int tabSize, StringTable statusLine) {
  EditorState s;
  s.left = left;
  s.top = top;
  s.width = width;
  s.height = capacity < height ? capacity : height;
  s.tabSize = tabSize;
  if (width < 1 || s.height < 1 || !AllocateText(s, capacity)) return 0;

  switch (LoadTextFile(s, fileName)) {
    case LoadResult::OutOfMemory:
      return 0;
    case LoadResult::TooLong:
      ShowError(kit, "Bestand %s is te lang voor de editor!", FileNamePart(fileName));
      return 0;
    case LoadResult::NotFound:  // a new file
    case LoadResult::Loaded:
      break;
  }

  KeyCode result;
  {
    // A stop signal while editing keeps the unsaved text beside the note.
    InterruptGuard guard([&s, fileName](int) { WriteRecoveryFile(s, fileName); });
    result = RunEditor(kit, s, title, statusLine);
    // A text that cannot be written goes back to the editor intact: the user can try again or
    // leave with Escape.
    while (result != key::kEscape && !SaveTextFile(s, fileName)) {
      ShowError(kit, "Bestand %s is niet te bewaren!", FileNamePart(fileName));
      result = RunEditor(kit, s, title, statusLine, true);
    }
  }
  ReleaseText(s);
  return result;
}

void EditFromList(Kit& kit, KeywordTable& table, char* path) {
  // path is the file list's chosen-path buffer of kPathBufferSize bytes.
  std::string offered(path);
  char* name = const_cast<char*>(FileNamePart(path));
  // Only the file name's dot: a directory on the path may hold one too.
  if (char* dot = std::strrchr(name, '.')) *dot = 0;

  StatusLine(kit, kMainStatusLine);
  name = BaseName(path);
  std::string stem(name);
  // Room for a name longer than the field shows, and for the extension behind it.
  int capacity = static_cast<int>(kPathBufferSize - (name - path) - std::strlen(".VBK"));
  KeyCode k = FormDialog(kit, -1, -1, kNameForm, {FormField{name, 8, capacity}});

  bool usable = k != key::kEscape && name[0] != 0 && std::strchr(name, '/') == nullptr;
  if (!usable) {
    // Nothing is edited; the list comes back on the file it offered.
    std::snprintf(path, kPathBufferSize, "%s", offered.c_str());
    return;
  }
  if (stem == name) {
    // The offered file itself, whatever dots its name holds.
    std::strcat(path, ".VBK");
  } else {
    ReplaceExtension(path, ".VBK");
  }
  BaseName(path);  // the whole path in capitals

  KeyCode result = EditTextFile(kit, 1, 1, kit.screen.Columns() - 2, kit.screen.Rows() - 3, 30000,
                                path, path, 4, kEditorStatusLine);
  if (result != 0) ShowMessages(kit, UpdateIndex(table));
}
