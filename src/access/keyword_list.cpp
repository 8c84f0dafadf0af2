// The keyword list: every entry of the subdirectory's index, and the viewer at the chosen line.
#include "access/keyword_list.h"

#include <algorithm>
#include <cstdio>

#include "access/viewer.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

constexpr int kVisibleRows = 15;
constexpr int kTitleSize = 81;  // a screen row
// The pick list's frame and shadow beside its inner width.
constexpr int kWindowExtra = 4;

const char* const kKeywordStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY,
                                          VINDBAK_CREDIT_TEXT, ""};

}  // namespace

int16_t ShowKeywordList(Kit& kit, KeywordTable& ix, const char* subdir, int printerType) {
  HeapArray<const char*> items;
  int count = 0, width = 0;
  // The display lines of the table as it stands; false when there is no room for the list.
  auto collect = [&]() {
    count = std::min(ix.keywordCount, KeywordTable::kMaxKeywords);
    width = 0;
    if (count > 0 && !items.Allocate(static_cast<size_t>(count))) return false;
    for (int i = 0; i < count; ++i) {
      items[i] = ix.listLines[i].c_str();
      width = std::max(width, static_cast<int>(ix.listLines[i].size()));
    }
    // A very long keyword must not ask for a window wider than the screen.
    width = std::min(width, kit.screen.Columns() - kWindowExtra);
    return true;
  };
  if (!collect()) {
    ShowError(kit, "Geheugenprobleem!");
    return 0;
  }

  // The position survives the viewer and the function keys, so the list comes back unchanged.
  int top = 0, selected = 0;
  for (;;) {
    StatusLine(kit, kKeywordStatusLine);
    if (count < 1) {
      ShowError(kit, "Geen zoekwoorden gevonden!");
      return 0;
    }
    // The list stands on the subdirectory's own screen: neither the submenu's frame nor the
    // viewer just closed may show around it.
    ScreenLayer screen(kit, [&] {
      ClearScreen(kit);
      StatusLine(kit, kKeywordStatusLine);
      ShowSubdirTitle(kit, subdir);
    });
    char title[kTitleSize];
    std::snprintf(title, sizeof title, " %d zoekwoorden ", count);
    KeyCode ended = key::kNone;
    WindowHandle window = PickList(kit, -1, -1, width, kVisibleRows, title, count, items.data(),
                                   top, selected, ended);
    bool viewed = false;
    if (ended == key::kEnter && selected >= 0 && selected < count) {
      // The entry, not the display line, names the file: a long name is not cut, and the name
      // as on disk opens this note even where another differs from it only in case.
      const KeywordEntry& entry = ix.table[selected];
      // An entry without its disk name has only the recorded one, which is a name as typed.
      const dos::DiskPath note = entry.diskName.size() > 0
                                     ? ix.NotePath(entry)
                                     : dos::Resolve(entry.fileName.c_str(), ix.folder);
      ViewTextFile(kit, printerType, note, entry.line);
      viewed = true;
    }
    CloseWindow(kit, std::move(window));
    if (ended == key::kEscape) return 1;
    if (viewed && ix.held) {
      // Notes may have changed while the user read one: the list comes back as the folder is.
      ShowMessages(kit, KeepIndexCurrent(ix));
      if (!collect()) {
        ShowError(kit, "Geheugenprobleem!");
        return 0;
      }
      if (selected >= count) selected = count - 1;
      if (selected < 0) selected = 0;
    }
  }
}
