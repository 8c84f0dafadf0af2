#include "access/text_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "access/printing.h"
#include "access/search_form.h"
#include "access/viewer.h"
#include "platform/names.h"
#include "search/search.h"
#include "ui/program_messages.h"

namespace {

constexpr int kVisibleRows = 15;
constexpr int kTitleSize = 81;
// The pick list's frame and shadow beside its inner width.
constexpr int kWindowExtra = 4;
constexpr int kNameMax = 24;
constexpr int kNumberWidth = 5;
// A match past the row's room is shown this many characters before the row's end.
constexpr int kLeadOut = 10;
// A search that ends sooner than this draws no window.
constexpr int64_t kQuietMillis = 200;

const char* const kResultStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
                                         ""};

struct ResultRow {
  dos::DiskPath path;  // the note, for the viewer
  std::string name;    // as the list shows it
  int viewerLine;
  std::string text;       // the line without tildes, tabs as blanks
  size_t firstMatch = 0;  // in text
  size_t firstEnd = 0;
};

// The line as a row shows it: its tildes and its indent left out, each tab a blank; where the
// first match begins and ends in it.
void FillRowText(const search::Hit& h, ResultRow& row) {
  const uint32_t begin = h.spans->empty() ? 0 : h.spans->front().begin;
  const uint32_t end = h.spans->empty() ? 0 : h.spans->front().end;
  row.text.clear();
  size_t i = 0;
  while (i < begin && (h.text[i] == ' ' || h.text[i] == '\t' || h.text[i] == '~')) ++i;
  for (; i < h.text.size(); ++i) {
    if (i == begin) row.firstMatch = row.text.size();
    if (i == end) row.firstEnd = row.text.size();
    const char c = h.text[i];
    if (c == '~') continue;
    row.text.push_back(c == '\t' ? ' ' : c);
  }
  if (end >= h.text.size()) row.firstEnd = row.text.size();
}

// The window that says how far the search is, drawn once the search takes longer than a moment.
class Progress {
 public:
  Progress(Kit& kit, const std::string& text) : kit_(kit), text_(text) {
    started_ = kit.clock.Millis();
  }
  ~Progress() {
    if (window_) CloseWindow(kit_, std::move(window_));
  }
  // false when the user pressed Escape.
  bool Step(int done, int total) {
    if (KeyWaiting(kit_) && ReadKey(kit_) == key::kEscape) return false;
    const int64_t now = kit_.clock.Millis();
    if (!window_ && now - started_ < kQuietMillis) return true;
    // Drawn at most once per clock tick: a present per note would cost more than the search.
    const int64_t tick = kit_.clock.Ticks();
    if (window_ && tick == lastTick_ && done < total) return true;
    lastTick_ = tick;
    Draw(done, total);
    return true;
  }

 private:
  void Draw(int done, int total) {
    const KitSettings& s = kit_.settings;
    const int rows = kit_.screen.Rows(), cols = kit_.screen.Columns();
    if (!window_) {
      window_ = OpenWindow(kit_, 3, rows / 2 - 4, cols - 6, 8);
      DrawFrame(kit_, 4, rows / 2 - 3, cols - 10, 5, s.windowFrameColour, s.windowTextColour);
      char caption[kTitleSize];
      std::snprintf(caption, sizeof caption, "Zoeken naar: %.50s", text_.c_str());
      PutText(kit_, -1, rows / 2 - 2, s.windowTextColour, caption);
    }
    DrawProgressBar(kit_, -1, rows / 2, cols - 22, s.messageTitleColour, s.messageTitleColour, done,
                    -total);
    char count[kTitleSize];
    std::snprintf(count, sizeof count, " %d van %d teksten ", done, total);
    PutPadded(kit_, 5, rows / 2 + 1, s.windowTextColour, "", cols - 12);
    PutText(kit_, -1, rows / 2 + 1, s.windowTextColour, count);
    Present(kit_);
  }

  Kit& kit_;
  const std::string& text_;
  int64_t started_ = 0;
  int64_t lastTick_ = -1;
  WindowHandle window_;
};

}  // namespace

void SearchTexts(Kit& kit, int printerType, const std::vector<SearchPlace>& places,
                 const char* subdir) {
  std::string typed;
  if (!AskSearchText(kit, SearchWhere::kFolders, typed)) return;

  // Every folder's notes first, so that the window can say how many there are in all.
  std::vector<std::vector<dos::DirEntry>> notes;
  int total = 0;
  for (const SearchPlace& p : places) {
    notes.push_back(search::FolderNotes(p.folder));
    total += static_cast<int>(notes.back().size());
  }

  search::Matcher matcher(search::Query::Parse(typed));
  std::vector<ResultRow> rows;
  int notesFound = 0;
  {
    Progress progress(kit, typed);
    int before = 0;
    for (size_t i = 0; i < places.size(); ++i) {
      const SearchPlace& place = places[i];
      search::FolderResult r = search::SearchNotes(
          matcher, place.folder, notes[i], "",
          [&](const search::Hit& h) {
            ResultRow row;
            row.path = *h.path;
            char name[kPathBufferSize];
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(h.note.size()),
                          h.note.data());
            row.name = place.shown + CapitaliseName(name);
            row.viewerLine = h.viewerLine;
            FillRowText(h, row);
            rows.push_back(std::move(row));
          },
          [&](int done, int) { return progress.Step(before + done, total); });
      notesFound += r.notesFound;
      before += r.notesSearched;
      if (r.stopped) break;
    }
  }
  if (rows.empty()) {
    ShowError(kit, "Niet gevonden: %.49s", typed.c_str());
    return;
  }

  // The rows as the list shows them: the name, the line's number as the viewer counts it, and
  // the line, shifted where its first match would stand past the row's end.
  int nameWidth = 0;
  for (const ResultRow& r : rows)
    nameWidth = std::max(nameWidth, std::min(kNameMax, static_cast<int>(r.name.size())));
  const int width = kit.screen.Columns() - kWindowExtra;
  const int room = width - nameWidth - kNumberWidth - 3;
  std::string block;
  std::vector<size_t> starts;
  for (const ResultRow& r : rows) {
    size_t from = 0;
    if (static_cast<int>(r.firstEnd) > room)
      from = std::min(r.firstMatch, r.firstEnd + kLeadOut - static_cast<size_t>(room));
    char line[kPathBufferSize];
    std::snprintf(line, sizeof line, "%-*.*s %*d  %.*s", nameWidth, nameWidth, r.name.c_str(),
                  kNumberWidth, r.viewerLine + 1, room > 0 ? room : 0, r.text.c_str() + from);
    starts.push_back(block.size());
    block.append(line);
    block.push_back('\0');
  }
  std::vector<const char*> items;
  items.reserve(starts.size());
  for (size_t at : starts) items.push_back(block.data() + at);
  const int count = static_cast<int>(items.size());

  char title[kTitleSize];
  if (count == 1 && notesFound == 1)
    std::snprintf(title, sizeof title, " 1 treffer in 1 tekst ");
  else
    std::snprintf(title, sizeof title, " %d %s in %d %s ", count,
                  count == 1 ? "treffer" : "treffers", notesFound,
                  notesFound == 1 ? "tekst" : "teksten");

  // The position survives the viewer, so that the list comes back on the row left.
  int top = 0, selected = 0;
  for (;;) {
    ClearScreen(kit);
    StatusLine(kit, kResultStatusLine);
    if (subdir) ShowSubdirTitle(kit, subdir);
    KeyCode ended = key::kNone;
    WindowHandle window = PickList(kit, -1, -1, width, kVisibleRows, title, count, items.data(),
                                   top, selected, ended);
    CloseWindow(kit, std::move(window));
    if (ended == key::kEscape) return;
    if (ended == key::kEnter && selected >= 0 && selected < count) {
      const ResultRow& r = rows[static_cast<size_t>(selected)];
      kit.searchText = typed;
      ViewTextFile(kit, printerType, r.path, static_cast<int16_t>(r.viewerLine), true);
    }
  }
}
