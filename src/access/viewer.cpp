// The read-only text viewer: the whole note in memory, a framed window, scrolling by rows. The
// note is loaded into a ViewerText, each page drawn from it and a top row, and the key loop here
// moves the top row, searches and prints.
#include "access/viewer.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "access/printing.h"
#include "access/search_form.h"
#include "access/viewer_page.h"
#include "access/viewer_text.h"
#include "platform/dos_files.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

constexpr KeyCode kShiftF4 = key::kShiftF1 + 0x300;

// The header shows the name as the print file is named after it: capitalised, unless another
// note of the folder would then show alike. A folder before the name stays as it is spelled, as
// the lists show it ("Financiën/Begroot.vbk").
void HeaderName(const dos::DiskPath& note, const char* name, char (&shown)[kPathBufferSize]) {
  std::snprintf(shown, sizeof shown, "%s", name);
  if (!dos::HasCaseTwin(note)) CapitaliseName(FileNamePart(shown));
}

}  // namespace

int16_t ViewTextFile(Kit& kit, int printerType, const dos::DiskPath& note, int16_t startLine,
                     bool searchStanding, std::string_view folderShown) {
  HideCursor(kit);
  const std::string shownName = std::string(folderShown) + dos::Shown(note);
  const char* name = shownName.c_str();

  // A note is read with one read into the memory that then holds its text; only a file too
  // large for the note reader to hold is read from the disk, a line at a time.
  notetext::NoteFile file;
  viewer::ViewerText text;
  viewer::LoadedText loaded;
  bool opened = file.OpenToKeep(note);
  if (opened) {
    opened = viewer::LoadWholeViewerText(file, text, loaded);
  } else if (errno == EFBIG && file.Open(note)) {
    opened = true;
    loaded = viewer::LoadViewerText(file, text);
    file.Close();
  }
  if (!opened) {
    char upper[kPathBufferSize];
    std::snprintf(upper, sizeof upper, "%s", name);
    // A long name is cut, not the end of the message (the box holds 64 characters).
    ShowError(kit, "Bestand %.37s is niet te openen!", UpperCasePathToName(upper));
    return 0;
  }
  if (loaded.room != viewer::ViewerText::Room::kReserved) {
    ShowError(kit, loaded.room == viewer::ViewerText::Room::kNoText
                       ? "Te weinig geheugen voor List!"
                       : "Te weinig geheugen voor List");
    return 0;
  }
  // One box says it for the whole text, not one per line.
  if (loaded.firstTooLong > 0)
    ShowError(kit, "Regel %d is te lang en wordt ingekort!", loaded.firstTooLong);

  viewer::ViewerPage page = viewer::LayOutPage(kit.screen.Rows(), text.Rows());
  char shown[kPathBufferSize];
  HeaderName(note, name, shown);
  viewer::DrawViewerWindow(kit, page, shown);

  const int startLine0 = startLine < 0 ? 0 : startLine;
  const int startRow = text.FirstRow(startLine0);
  int top = startRow < page.bottom ? startRow : page.bottom;

  // Every match of a search text, found once when it is asked for.
  viewer::ViewerFind find;
  auto goTo = [&](int i) {
    top = viewer::TopForMatch(text, page, find, i, top);
    find.current = i;
  };
  if (searchStanding && !kit.searchText.empty()) {
    find.found = viewer::FindInViewerText(text, kit.searchText);
    if (find.Standing()) goTo(viewer::FirstMatchFrom(find, startLine0));
  }
  viewer::ViewerDrawn drawn;
  bool repaint = true;  // the matches' colours changed
  // Drawn again whole for another size of the screen: the page follows its rows. The top row the
  // reader chose is kept apart from the one a size allows, so that a taller screen, which pulls
  // the top up, and then the old size again show the old page again; a reader at the end stays
  // at the end at every size.
  int chosenTop = top;
  bool atEnd = false;
  auto choose = [&] {
    chosenTop = top;
    atEnd = page.bottom > 0 && top == page.bottom;
  };
  bool pageUp = false;
  ScreenLayer layer(kit, [&] {
    if (!pageUp) return;
    if (top != drawn.top) choose();  // moved by a key, not drawn yet
    page = viewer::LayOutPage(kit.screen.Rows(), text.Rows());
    top = atEnd || chosenTop > page.bottom ? page.bottom : chosenTop;
    viewer::DrawViewerWindow(kit, page, shown);
    drawn = viewer::ViewerDrawn{};
    viewer::DrawViewerPage(kit, text, find, page, top, drawn);
  });
  pageUp = true;
  for (;;) {
    if (top != drawn.top || repaint) {
      if (top != drawn.top) choose();
      viewer::DrawViewerPage(kit, text, find, page, top, drawn);
      repaint = false;
    }
    KeyCode k = ReadKey(kit);
    if (k == key::kEscape) break;
    if (k == key::kF7) {
      PrintTextFile(kit, printerType, note);
      break;
    }
    // The search: F3 or '/' asks for a text, F4 or 'n' goes to the next match, Shift-F4 or 'N' to
    // the one before; without a search standing they ask first.
    const uint8_t typedChar = static_cast<uint8_t>(k & 0xFF);
    const bool nextMatch = k == key::kF4 || typedChar == 'n';
    const bool previousMatch = k == kShiftF4 || typedChar == 'N';
    if (k == key::kF3 || typedChar == '/' || ((nextMatch || previousMatch) && !find.Standing())) {
      std::string typed;
      if (AskSearchText(kit, SearchWhere::kText, typed)) {
        std::vector<viewer::ViewerMatch> found = viewer::FindInViewerText(text, typed);
        if (found.empty()) {
          ShowError(kit, "Niet gevonden: %.49s", typed.c_str());
        } else {
          find.found = std::move(found);
          // Forward from the line after the first one shown.
          goTo(viewer::FirstMatchFrom(find, page.height > 0 ? text.LineOfRow(top) + 1 : 0));
        }
      }
      repaint = true;
      continue;
    }
    if (nextMatch || previousMatch) {
      const int n = static_cast<int>(find.found.size());
      goTo(nextMatch ? (find.current + 1) % n : (find.current + n - 1) % n);
      repaint = true;
      continue;
    }
    top = viewer::MoveTop(k, top, page);
  }
  ShowCursor(kit);
  return 1;
}
