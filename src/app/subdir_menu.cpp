// The submenu of one subdirectory: its index, its file list and its keyword list.
#include "app/subdir_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "access/file_browser.h"
#include "access/keyword_list.h"
#include "app/messages.h"
#include "index/index_file.h"
#include "index/index_form.h"
#include "platform/dos_files.h"
#include "ui/kit.h"

namespace {

// A DOS directory name has at most 8 characters before its extension.
constexpr int kDosNameLength = 8;

const char* const kSubdirMenu[] = {
    "  Submenu ",
    "*",
    "   ~Bijwerken van VINDBAK.DAT ",
    "-",
    "   ~Tekst zoeken via bestanden ",
    "*",
    "   ~Via zoekwoorden de tekst zoeken  ",
    "*",
    "",
};

}  // namespace

bool SubdirEntryName(const char* name, char* out, size_t size) {
  std::snprintf(out, size, "%s", name);
  if (dos::IsDirectory(out)) return true;
  std::snprintf(out, size, "%.*s", kDosNameLength, name);
  return dos::IsDirectory(out);
}

void SubdirMenu(Program& p, int index) {
  if (index < 0 || index >= p.subdirCount) return;
  const char* name = p.subdirNames[index].c_str();
  char cutName[kDosNameLength + 1];
  std::snprintf(cutName, sizeof cutName, "%.*s", kDosNameLength, name);
  std::snprintf(p.currentSubdir, sizeof p.currentSubdir, "%s", name);

  // Leaving goes back to where the main menu runs, whatever the depth of the name.
  std::string home = p.homeDir.empty() ? dos::CurrentDir() : p.homeDir;
  char entry[kPathBufferSize];
  if (!SubdirEntryName(name, entry, sizeof entry) || !dos::ChangeDir(entry)) {
    ShowError(p, "Bestaat subdirectory %s wel?", cutName);
    p.currentSubdir[0] = 0;
    return;
  }

  // Kept for the whole call, so that the file list comes back on the file chosen last.
  char chosenPath[kPathBufferSize];
  chosenPath[0] = 0;
  UpdateIndex(p);

  int selection = 2;
  for (;;) {
    ClearScreen(p.kit);
    StatusLine(p.kit, kMainStatusLine);
    ShowSubdirTitle(p);
    KeyCode k = PopupMenu(p.kit, -1, -1, kSubdirMenu, selection);
    if (k == key::kEscape) break;
    if (k != key::kEnter) continue;
    if (selection == 2) {
      while (IndexInfoForm(p) == 1) {
      }
      // The bar rests on the divider below and moves on to the next item.
      selection = 3;
    } else if (selection == 4) {
      BrowseTextFiles(p, chosenPath);
    } else if (selection == 6) {
      ShowSubdirTitle(p);
      ShowKeywordList(p);
    }
  }

  dos::ChangeDir(home.c_str());
  p.currentSubdir[0] = 0;
  p.index.Clear();
}
