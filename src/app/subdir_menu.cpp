// The submenu of one subdirectory: its index, its file list and its keyword list.
#include "app/subdir_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "access/file_browser.h"
#include "access/keyword_list.h"
#include "access/text_search.h"
#include "index/index_file.h"
#include "index/index_form.h"
#include "platform/dos_files.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

// A DOS directory name has at most 8 characters before its extension.
constexpr int kDosNameLength = 8;

enum SubdirItem : int { kUpdateIndexItem = 1, kFileListItem, kKeywordListItem, kSearchItem };

const MenuRow kSubdirMenu[] = {
    {"  Submenu "},
    {"*"},
    {"   ~Bijwerken van VINDBAK.DAT ", kUpdateIndexItem},
    {"-"},
    {"   ~Tekst zoeken via bestanden ", kFileListItem},
    {"*"},
    {"   ~Via zoekwoorden de tekst zoeken  ", kKeywordListItem},
    {"*"},
    {"   ~Zoeken in de teksten ", kSearchItem},
    {"*"},
    {""},
};

}  // namespace

bool SubdirEntryName(const char* name, dos::DiskPath& out) {
  // Resolved as a typed name: a folder stored decomposed (as some systems write accented names)
  // is found by a name configured composed.
  out = dos::Resolve(name);
  if (dos::IsDirectory(out)) return true;
  out = dos::Resolve(std::string_view(name).substr(0, kDosNameLength));
  return dos::IsDirectory(out);
}

void SubdirMenu(Kit& kit, const Configuration& config, Session& session, KeywordTable& table,
                int index) {
  if (index < 0 || index >= config.subdirCount) return;
  const char* name = config.subdirNames[index].c_str();
  char cutName[kDosNameLength + 1];
  std::snprintf(cutName, sizeof cutName, "%.*s", kDosNameLength, name);
  char* subdir = session.currentSubdir;
  std::snprintf(subdir, sizeof session.currentSubdir, "%s", name);

  // The folder is held open while its submenu runs: renamed, or another put in its place
  // meanwhile, it is still the folder entered. The main menu's own directory is never left.
  dos::DiskPath entry;
  dos::Folder folder;
  // A folder that may be entered but not listed (search permission without read permission)
  // would show no notes and have an empty index written over its own: it is not entered.
  if (!SubdirEntryName(name, entry) || !folder.Open(entry) || !dos::CanList(folder.Here())) {
    ShowError(kit, "Bestaat subdirectory %s wel?", cutName);
    subdir[0] = 0;
    return;
  }
  table.folder = folder;

  // Kept for the whole call, so that the file list comes back on the file chosen last.
  char chosenPath[kPathBufferSize];
  chosenPath[0] = 0;
  dos::DiskPath chosenNote;
  ShowMessages(kit, UpdateIndex(table));

  int item = kUpdateIndexItem;
  for (;;) {
    bool menuUp = false;
    ScreenLayer screen(kit, [&] {
      ClearScreen(kit);
      StatusLine(kit, kMainStatusLine);
      ShowSubdirTitle(kit, subdir);
      if (menuUp) DrawPopupMenu(kit, -1, -1, kSubdirMenu, item);
    });
    menuUp = true;
    KeyCode k = PopupMenu(kit, -1, -1, kSubdirMenu, item);
    if (k == key::kEscape) break;
    if (k != key::kEnter) continue;
    if (item == kUpdateIndexItem) {
      while (IndexInfoForm(kit, table, subdir) == 1) {
      }
      // The bar moves on to the next item.
      item = NextMenuItem(kSubdirMenu, kUpdateIndexItem);
    } else if (item == kFileListItem) {
      // Notes may have changed outside since the folder was entered (a colleague, a second
      // terminal): each list opens on the folder as it is.
      ShowMessages(kit, KeepIndexCurrent(table));
      BrowseTextFiles(kit, table, subdir, config.printerType, chosenPath, chosenNote);
    } else if (item == kKeywordListItem) {
      ShowMessages(kit, KeepIndexCurrent(table));
      ShowSubdirTitle(kit, subdir);
      ShowKeywordList(kit, table, subdir, config.printerType);
    } else if (item == kSearchItem) {
      ShowSubdirTitle(kit, subdir);
      SearchTexts(kit, config.printerType, {SearchPlace{folder.Here(), ""}}, subdir);
    }
  }

  subdir[0] = 0;
  table.Leave();
}
