// The keyword list: every entry of the subdirectory's index, and the viewer at the chosen line.
#include "access/keyword_list.h"

#include <array>
#include <cstdio>

#include "access/viewer.h"
#include "platform/dos_files.h"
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

int16_t ShowKeywordList(Kit& kit, const KeywordTable& ix, const char* subdir, int printerType) {
  int count = ix.keywordCount;
  if (count > KeywordTable::kMaxKeywords) count = KeywordTable::kMaxKeywords;

  std::array<const char*, KeywordTable::kMaxKeywords> items{};
  int width = 0;
  for (int i = 0; i < count; ++i) {
    items[i] = ix.listLines[i].c_str();
    if (static_cast<int>(ix.listLines[i].size()) > width)
      width = static_cast<int>(ix.listLines[i].size());
  }
  // A very long keyword must not ask for a window wider than the screen.
  const int widest = kit.screen.Columns() - kWindowExtra;
  if (width > widest) width = widest;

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
    ClearScreen(kit);
    StatusLine(kit, kKeywordStatusLine);
    ShowSubdirTitle(kit, subdir);
    char title[kTitleSize];
    std::snprintf(title, sizeof title, " %d zoekwoorden ", count);
    KeyCode ended = key::kNone;
    WindowHandle window = PickList(kit, -1, -1, width, kVisibleRows, title, count, items.data(),
                                   top, selected, ended);
    if (ended == key::kEnter && selected >= 0 && selected < count) {
      // The entry, not the display line, names the file: a long name is not cut, and the name
      // as on disk opens this note even where another differs from it only in case.
      const KeywordEntry& entry = ix.table[selected];
      // An entry without its disk name has only the recorded one, which is a name as typed.
      const dos::DiskPath note = entry.diskName.size() > 0
                                     ? dos::DiskPath::FromDisk(entry.diskName.c_str())
                                     : dos::Resolve(entry.fileName.c_str());
      ViewTextFile(kit, printerType, note, entry.line);
    }
    CloseWindow(kit, std::move(window));
    if (ended == key::kEscape) return 1;
  }
}
