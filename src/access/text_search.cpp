#include "access/text_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "access/printing.h"
#include "access/search_form.h"
#include "access/viewer.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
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
// A row keeps a blank at either end, as the keyword list's rows do, so that no text meets the
// frame.
constexpr int kRowMargins = 2;
// A match past the row's room is shown this many characters before the row's end.
constexpr int kLeadOut = 10;
// A search that ends sooner than this draws no window.
constexpr int64_t kQuietMillis = 200;

const char* const kResultStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
                                         ""};

// A row of the list: where its text stands in the list's block, and what it opens.
struct ResultRow {
  uint32_t at;  // in the block of rows
  uint16_t place;
  uint32_t note;  // in its place's notes
  int32_t viewerLine;
};

// The line as a row shows it, into out: its tildes and its indent left out, each tab a blank,
// shifted where the first match would stand past room characters.
void RowText(const search::Hit& h, int room, std::string& out) {
  const uint32_t begin = h.spans->empty() ? 0 : h.spans->front().begin;
  const uint32_t end = h.spans->empty() ? 0 : h.spans->front().end;
  out.clear();
  size_t firstMatch = 0, firstEnd = 0;
  size_t i = 0;
  while (i < begin && (h.text[i] == ' ' || h.text[i] == '\t' || h.text[i] == '~')) ++i;
  for (; i < h.text.size(); ++i) {
    if (i == begin) firstMatch = out.size();
    if (i == end) firstEnd = out.size();
    const char c = h.text[i];
    if (c == '~') continue;
    out.push_back(c == '\t' ? ' ' : c);
  }
  if (end >= h.text.size()) firstEnd = out.size();
  size_t from = 0;
  if (room > 0 && firstEnd > static_cast<size_t>(room))
    from = std::min(firstMatch, firstEnd + kLeadOut - static_cast<size_t>(room));
  out.erase(0, from);
  if (room >= 0 && out.size() > static_cast<size_t>(room)) out.resize(static_cast<size_t>(room));
}

// The note's name as the list shows it: its place's prefix, then the name capitalised.
std::string ShownName(const std::string& prefix, const std::string& note) {
  char name[kPathBufferSize];
  std::snprintf(name, sizeof name, "%s", note.c_str());
  return prefix + CapitaliseName(name);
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
    if (window_ && tick == lastTick_ && done < total && windowRows_ == kit_.screen.Rows())
      return true;
    lastTick_ = tick;
    Draw(done, total);
    return true;
  }

 private:
  void Draw(int done, int total) {
    const KitSettings& s = kit_.settings;
    const int rows = kit_.screen.Rows(), cols = kit_.screen.Columns();
    // A screen laid out again for other rows lost the window: it is opened again on it.
    if (!window_ || windowRows_ != rows) {
      windowRows_ = rows;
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
  int windowRows_ = 0;  // the screen's rows when the window was opened
};

}  // namespace

void SearchTexts(Kit& kit, int printerType, const std::vector<SearchPlace>& places,
                 const char* subdir) {
  std::string typed;
  if (!AskSearchText(kit, SearchWhere::kFolders, typed)) return;

  // Every folder's notes first, so that the window can say how many there are in all.
  std::vector<std::vector<dos::DirEntry>> notes;
  int total = 0;
  // What could not be searched is said before what was found: a folder that cannot be listed, a
  // note that cannot be read (a colleague's private one). Without it, "Niet gevonden" would
  // claim more than was looked at.
  ReadResult unsearched;
  for (const SearchPlace& p : places) {
    if (!dos::CanList(p.folder)) {
      const std::string& shown = p.shown;
      const size_t length = !shown.empty() && shown.back() == '/' ? shown.size() - 1 : shown.size();
      const std::string folderName =
          length ? shown.substr(0, length) : std::string(subdir ? subdir : "");
      unsearched.Add("Map %.40s is niet te lezen!", folderName.c_str());
    }
    notes.push_back(search::FolderNotes(p.folder));
    total += static_cast<int>(notes.back().size());
  }

  // The names' column is as wide as the longest name, so that a row is made once, as it is found.
  int nameWidth = 0;
  for (size_t i = 0; i < places.size(); ++i)
    for (const dos::DirEntry& note : notes[i])
      nameWidth =
          std::max(nameWidth,
                   std::min(kNameMax, static_cast<int>(places[i].shown.size() + note.name.size())));
  const int width = kit.screen.Columns() - kWindowExtra;
  const int room = width - nameWidth - kNumberWidth - 3 - kRowMargins;

  search::Matcher matcher(search::Query::Parse(typed));
  std::vector<ResultRow> rows;
  std::string block, text, name;
  int notesFound = 0;
  std::vector<std::string> unreadable;
  {
    Progress progress(kit, typed);
    int before = 0;
    for (size_t i = 0; i < places.size(); ++i) {
      const SearchPlace& place = places[i];
      int current = 0;  // the note being searched, in notes[i]
      search::FolderResult r = search::SearchNotes(
          matcher, place.folder, notes[i], "",
          [&](const search::Hit& h) {
            // A name too long for its column keeps its end, as the file list shows it.
            if (name.empty())
              name = ColumnName(ShownName(place.shown, notes[i][static_cast<size_t>(current)].name),
                                static_cast<size_t>(nameWidth));
            RowText(h, room, text);
            char number[16];
            std::snprintf(number, sizeof number, " %*d  ", kNumberWidth, h.viewerLine + 1);
            rows.push_back(ResultRow{static_cast<uint32_t>(block.size()), static_cast<uint16_t>(i),
                                     static_cast<uint32_t>(current), h.viewerLine});
            block.push_back(' ');
            block.append(name);
            block.append(static_cast<size_t>(nameWidth) - name.size(), ' ');
            block.append(number);
            block.append(text);
            block.push_back('\0');
          },
          [&](int done, int) {
            current = done;
            name.clear();
            return progress.Step(before + done, total);
          });
      notesFound += r.notesFound;
      for (const std::string& n : r.unreadable) unreadable.push_back(place.shown + n);
      before += r.notesSearched;
      if (r.stopped) break;
    }
  }
  if (!unreadable.empty()) unsearched.AddUnopened(unreadable.front().c_str(), unreadable.size());
  ShowMessages(kit, unsearched);
  if (rows.empty()) {
    ShowError(kit, "Niet gevonden: %.49s", typed.c_str());
    return;
  }
  std::vector<const char*> items;
  items.reserve(rows.size());
  for (const ResultRow& r : rows) items.push_back(block.data() + r.at);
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
    ScreenLayer screen(kit, [&] {
      ClearScreen(kit);
      StatusLine(kit, kResultStatusLine);
      if (subdir) ShowSubdirTitle(kit, subdir);
    });
    KeyCode ended = key::kNone;
    WindowHandle window = PickList(kit, -1, -1, width, kVisibleRows, title, count, items.data(),
                                   top, selected, ended);
    CloseWindow(kit, std::move(window));
    if (ended == key::kEscape) return;
    if (ended == key::kEnter && selected >= 0 && selected < count) {
      const ResultRow& r = rows[static_cast<size_t>(selected)];
      const SearchPlace& place = places[r.place];
      const dos::DiskPath path = place.folder / notes[r.place][r.note].diskName;
      kit.searchText = typed;
      // A folder held open names no folder in the note's path: the header is given it.
      ViewTextFile(kit, printerType, path, static_cast<int16_t>(r.viewerLine), true,
                   place.folder.Empty() ? std::string_view(place.shown) : std::string_view());
    }
  }
}
