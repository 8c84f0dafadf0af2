// The viewer's screen: the window laid out for the rows the screen has, the page of a text drawn
// from a top row, and the keys that move the top row. Drawing reads the text and changes only
// the screen; moving is arithmetic on rows.
#pragma once
#include <vector>

#include "access/viewer_text.h"
#include "platform/keys.h"
#include "ui/kit.h"

namespace viewer {

constexpr int kTextLeft = 2;      // the text rows' first column
constexpr int kFirstTextRow = 3;  // under the header and its separator

// The window for a text of textRows rows on a screen of screenRows rows: as many text rows as
// fit between the header and the status line, fewer for a shorter text.
struct ViewerPage {
  int height = 0;  // text rows shown
  int bottom = 0;  // the highest top row: the one that shows the text's last row at the bottom
};
ViewerPage LayOutPage(int screenRows, int textRows);

// The search that stands in the viewer: every match, in the order of the text, and the one the
// viewer went to last.
struct ViewerFind {
  std::vector<ViewerMatch> found;
  int current = -1;
  bool Standing() const { return !found.empty(); }
};

// The first match on line or after it, wrapping past the end to the first.
int FirstMatchFrom(const ViewerFind& find, int line);
// The top row that brings match i into view: top stays when the match's row is shown.
int TopForMatch(const ViewerText& text, const ViewerPage& page, const ViewerFind& find, int i,
                int top);

// What the viewer last drew, so that the next draw changes only what moved.
struct ViewerDrawn {
  int top = -1;        // the top row of the page drawn; -1 before the first
  int countWidth = 0;  // of the match count drawn in the header
};

// The window's frame, the header with the name shown and the status line, over a cleared screen.
void DrawViewerWindow(Kit& kit, const ViewerPage& page, const char* shownName);
// The page from row top: the position indicator, the count of a standing search and the text
// rows, keywords in the mark colour and matches in theirs. A small move from the page drawn
// before is hinted to the renderer as a scroll.
void DrawViewerPage(Kit& kit, const ViewerText& text, const ViewerFind& find,
                    const ViewerPage& page, int top, ViewerDrawn& drawn);

// The top row after a moving key (Enter and PgDn a page on, PgUp a page back, Up, Down, Home,
// End); any other key leaves it.
int MoveTop(KeyCode k, int top, const ViewerPage& page);

}  // namespace viewer
