#include "editor/run_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/interrupt.h"

namespace {

constexpr uint8_t kEndOfFileByte = 0x1A;  // DOS text files end at this byte

// One call of the editing loop: the text state of the buffer plus the loop's own redraw flags
// and follow-up key.
class EditorLoop {
 public:
  EditorLoop(Kit& kit, EditorState& s) : kit_(kit), s_(s) {}
  KeyCode Run(const char* title, StringTable statusLine, bool resume);
  void DrawAgain(const char* title, StringTable statusLine, int below);

 private:
  int BufferLength() const { return static_cast<int>(std::strlen(s_.lineBuffer)); }
  int TabStop() const { return std::max(1, std::abs(s_.tabSize)); }
  int CursorRow() const {
    return s_.top + (s_.ownForm ? RowsBetween(s_.topLine, s_.topRow, s_.cursorLine,
                                              s_.cursorColumn / s_.width)
                                : s_.cursorLine - s_.topLine);
  }
  // The first column the cursor's row shows: a line of the window's width or one more is shown
  // whole, its view moved by the columns the cursor needs.
  int CursorShift() const { return std::max(0, s_.cursorColumn - (s_.width - 1)); }

  // A note in its own form: a line takes length / width + 1 rows (a row more for the cursor
  // behind a line that fills its last row).
  int LengthOf(int line) const {
    return line == s_.heldLine ? BufferLength() : LineLength(s_, line);
  }
  int RowsOf(int line) const { return LengthOf(line) / s_.width + 1; }
  int RowsBetween(int fromLine, int fromRow, int toLine, int toRow) const {
    int rows = toRow - fromRow;
    for (int l = fromLine; l < toLine; ++l) rows += RowsOf(l);
    return rows;
  }
  // Moves the window so that the cursor's row is in it, with as few rows moved as can be.
  void KeepCursorInView();
  void DrawWrapped();
  void RowDown();
  void RowUp();

  void DrawTitle(const char* title);
  void DrawIndicator();
  void DrawText();
  void DrawBufferRow();
  void PlaceCursor();

  // Returns the KeyCode that ends the loop, or 0 to go on.
  KeyCode HandleKey(KeyCode k);
  void HandleCharacter(uint8_t ch, KeyCode k);
  // code: what the byte stands for in a UTF-8 note, 0 for what it was typed as.
  void InsertCharacter(uint8_t ch, KeyCode k, char32_t code = 0);
  void WrapBeyondWidth();
  void Enter();
  void Backspace();
  void DeleteLine();
  void Delete();
  void Tab();
  void NextWord();
  void PreviousWord();
  void PlaceAtClick();
  void KeepHeldLine();

  Kit& kit_;
  EditorState& s_;
  StringTable statusLine_ = nullptr;
  bool fullRedraw_ = false, lineRedraw_ = false;
  int drawnTop_ = -1;  // the top line of the text as last drawn; -1 when the window was covered
  int viewLine_ = 0;   // the top line KeepCursorInView left
  // DOS form: the line whose row is drawn with its view moved (-1: none), and by how much.
  int shiftedLine_ = -1, drawnShift_ = 0;
  void FollowShift();
  KeyCode followUpKey_ = 0;
};

// ---- display ----

void EditorLoop::DrawTitle(const char* title) {
  if (!title || !title[0]) return;
  int length = static_cast<int>(std::strlen(title));
  // A path longer than the frame shows its end: the file's name is the part that matters.
  if (length > s_.width) {
    title += length - s_.width;
    length = s_.width;
  }
  PutText(kit_, s_.left + s_.width / 2 - length / 2, s_.top - 1, kit_.settings.windowMarkColour,
          title);
}

void EditorLoop::DrawIndicator() {
  char text[48];
  std::snprintf(text, sizeof text, "\xC4\xC4\xC4\xC4\xC4\xC4%c\xC4%d/%d\xC4",
                s_.textChanged ? '*' : '\xC4', s_.cursorLine + 1, s_.lineCount);
  int length = static_cast<int>(std::strlen(text));
  PutText(kit_, s_.left + s_.width - length, s_.top + s_.height, kit_.settings.windowFrameColour,
          text);
}

void EditorLoop::DrawWrapped() {
  int line = s_.topLine, row = s_.topRow;
  for (int r = 0; r < s_.height; ++r) {
    const char* text = "";
    if (line < s_.lineCount) {
      text = line == s_.heldLine ? s_.lineBuffer : LineText(s_, line);
      text += std::min(static_cast<size_t>(row) * s_.width, std::strlen(text));
    }
    PutPadded(kit_, s_.left, s_.top + r, kit_.settings.windowTextColour, text, s_.width);
    if (line < s_.lineCount && ++row >= RowsOf(line)) {
      ++line;
      row = 0;
    }
  }
}

void EditorLoop::DrawText() {
  if (s_.ownForm) {
    DrawWrapped();
    return;
  }
  for (int r = 0; r < s_.height; ++r) {
    int line = s_.topLine + r;
    const char* text = line < s_.lineCount ? LineText(s_, line) : "";
    // A line whose edit could not be stored yet is shown as it is being edited.
    if (s_.lineDirty && line == s_.heldLine) text = s_.lineBuffer;
    if (line == s_.cursorLine && line == s_.heldLine) {
      text = s_.lineBuffer;
      text += std::min(static_cast<size_t>(CursorShift()), std::strlen(text));
    }
    PutPadded(kit_, s_.left, s_.top + r, kit_.settings.windowTextColour, text, s_.width);
  }
}

void EditorLoop::DrawBufferRow() {
  if (s_.ownForm) {
    DrawWrapped();
    return;
  }
  const char* text = s_.lineBuffer;
  text += std::min(static_cast<size_t>(CursorShift()), std::strlen(text));
  PutPadded(kit_, s_.left, CursorRow(), kit_.settings.windowTextColour, text, s_.width);
}

void EditorLoop::PlaceCursor() {
  if (s_.ownForm) {
    SetCursor(kit_, s_.left + s_.cursorColumn % s_.width, CursorRow());
    return;
  }
  // In a line longer than the window the cursor can stand beyond its right edge; the row's view
  // moves with it (up to the last column), and beyond that it is shown at the last column.
  SetCursor(kit_, s_.left + std::min(s_.cursorColumn - CursorShift(), s_.width - 1), CursorRow());
}

void EditorLoop::KeepCursorInView() {
  if (!s_.ownForm) return;
  // A key that moved the window by lines starts it at the first row of its line.
  if (s_.topLine != viewLine_) s_.topRow = 0;
  s_.topLine = std::clamp(s_.topLine, 0, s_.lineCount - 1);
  s_.topRow = std::min(s_.topRow, RowsOf(s_.topLine) - 1);
  // The cursor stays within the rows of its line.
  if (s_.cursorColumn / s_.width >= RowsOf(s_.cursorLine))
    s_.cursorColumn = LengthOf(s_.cursorLine);
  const int cursorRow = s_.cursorColumn / s_.width;
  if (s_.cursorLine < s_.topLine || (s_.cursorLine == s_.topLine && cursorRow < s_.topRow)) {
    s_.topLine = s_.cursorLine;
    s_.topRow = cursorRow;
    fullRedraw_ = true;
  } else if (s_.cursorLine - s_.topLine >= s_.height ||
             RowsBetween(s_.topLine, s_.topRow, s_.cursorLine, cursorRow) >= s_.height) {
    // Below the window: the cursor's row becomes its bottom row.
    s_.topLine = s_.cursorLine;
    s_.topRow = cursorRow;
    for (int above = 0; above < s_.height - 1 && (s_.topRow > 0 || s_.topLine > 0); ++above) {
      if (s_.topRow > 0) {
        --s_.topRow;
      } else {
        --s_.topLine;
        s_.topRow = RowsOf(s_.topLine) - 1;
      }
    }
    fullRedraw_ = true;
  }
  viewLine_ = s_.topLine;
}

// A row whose view the cursor moved is drawn again when the cursor moves on: its own row with the
// view it now needs, the row it left from its start.
void EditorLoop::FollowShift() {
  if (s_.ownForm) return;
  const int shift = CursorShift();
  const int want = shift > 0 ? s_.cursorLine : -1;
  if (want == shiftedLine_ && (want < 0 || shift == drawnShift_)) return;
  const int left = shiftedLine_;
  if (left >= 0 && left != s_.cursorLine && left < s_.lineCount && left >= s_.topLine &&
      left < s_.topLine + s_.height)
    PutPadded(kit_, s_.left, s_.top + left - s_.topLine, kit_.settings.windowTextColour,
              LineText(s_, left), s_.width);
  if (want >= 0 || left == s_.cursorLine) lineRedraw_ = true;
  shiftedLine_ = want;
  drawnShift_ = shift;
}

// Down and Up in a note in its own form: a row at a time, through the rows of a long line.
void EditorLoop::RowDown() {
  const int column = s_.cursorColumn % s_.width, row = s_.cursorColumn / s_.width;
  if (row + 1 < RowsOf(s_.cursorLine)) {
    s_.cursorColumn = (row + 1) * s_.width + column;
    return;
  }
  CommitLine(s_);
  if (s_.cursorLine < s_.lineCount - 1) {
    ++s_.cursorLine;
    s_.cursorColumn = column;
  }
}

void EditorLoop::RowUp() {
  const int column = s_.cursorColumn % s_.width, row = s_.cursorColumn / s_.width;
  if (row > 0) {
    s_.cursorColumn = (row - 1) * s_.width + column;
    return;
  }
  CommitLine(s_);
  if (s_.cursorLine > 0) {
    --s_.cursorLine;
    s_.cursorColumn = (LineLength(s_, s_.cursorLine) / s_.width) * s_.width + column;
  }
}

// ---- keys ----

void EditorLoop::InsertCharacter(uint8_t ch, KeyCode k, char32_t code) {
  int length = BufferLength();
  // The buffer holds 159 characters: what would not fit changes nothing.
  if (std::max(length, s_.cursorColumn) + 1 > s_.lineLimit) return;
  char* b = s_.lineBuffer;
  if (s_.cursorColumn > length) {
    std::memset(b + length, ' ', s_.cursorColumn - length);
    length = s_.cursorColumn;
    b[length] = 0;
  }
  std::memmove(b + s_.cursorColumn + 1, b + s_.cursorColumn, length - s_.cursorColumn + 1);
  b[s_.cursorColumn] = static_cast<char>(ch);
  KeepTyped(s_, s_.cursorColumn, code ? code : notetext::TypedCode(ch, k));
  s_.lineDirty = true;
  s_.textChanged = true;
  if (s_.cursorColumn < s_.width)
    kit_.screen.AddHint(ScreenHint{ScreenHint::kInsertChar, 0, 0, 0,
                                   static_cast<int16_t>(s_.left + s_.cursorColumn),
                                   static_cast<int16_t>(CursorRow())});
  ++s_.cursorColumn;
  lineRedraw_ = true;

  // A note in its own form keeps its lines as the user types them: a long one takes more rows.
  if (s_.ownForm) return;
  if (s_.cursorColumn > s_.width && BufferLength() > s_.width + 1) {
    WrapBeyondWidth();
    return;
  }
  if (s_.cursorColumn != s_.width) return;
  // Word wrap: the word being typed goes to a new line below.
  int space = -1;
  for (int i = std::min(s_.width - 1, BufferLength() - 1); i >= 0; --i) {
    if (b[i] == ' ') {
      space = i;
      break;
    }
  }
  fullRedraw_ = true;
  if (space < 0) {
    followUpKey_ = key::kEnter;
    return;
  }
  if (!CommitLine(s_)) return;
  SplitLine(s_, s_.cursorLine, space + 1);
  FetchLine(s_);
  s_.cursorColumn = s_.cursorLine + 1 < s_.lineCount ? LineLength(s_, s_.cursorLine + 1) : 0;
  followUpKey_ = key::kDown;
}

// Typing behind the window's last column (End puts the cursor behind a line of width + 1
// characters): a line that would grow beyond width + 1 characters is broken after its last space
// within them, or else after them, and the cursor goes on behind what was typed on the new line.
void EditorLoop::WrapBeyondWidth() {
  const char* b = s_.lineBuffer;
  int at = s_.width + 1;
  for (int i = s_.width; i >= 0; --i) {
    if (b[i] == ' ') {
      at = i + 1;
      break;
    }
  }
  fullRedraw_ = true;
  if (!CommitLine(s_)) return;
  const int column = s_.cursorColumn - at;
  if (!SplitLine(s_, s_.cursorLine, at)) return;
  FetchLine(s_);
  s_.cursorColumn = std::max(column, 0);
  followUpKey_ = key::kDown;
}

void EditorLoop::Enter() {
  if (!CommitLine(s_)) return;
  SplitLine(s_, s_.cursorLine, s_.cursorColumn);
  FetchLine(s_);
  s_.cursorColumn = 0;
  fullRedraw_ = true;
  followUpKey_ = key::kDown;
}

void EditorLoop::Backspace() {
  int length = BufferLength();
  if (s_.cursorColumn == 0) {
    if (!CommitLine(s_)) return;
    if (s_.cursorLine != 0) {
      --s_.cursorLine;
      s_.cursorColumn = LineLength(s_, s_.cursorLine);
      JoinLines(s_, s_.cursorLine);
      if (s_.cursorLine < s_.topLine) s_.topLine = s_.cursorLine;
      fullRedraw_ = true;
    }
    FetchLine(s_);
  } else if (s_.cursorColumn <= length) {
    char* b = s_.lineBuffer;
    DropKept(s_, s_.cursorColumn - 1, 1);
    std::memmove(b + s_.cursorColumn - 1, b + s_.cursorColumn, length - s_.cursorColumn + 1);
    --s_.cursorColumn;
    s_.lineDirty = true;
    lineRedraw_ = true;
  } else {
    followUpKey_ = key::kLeft;
  }
}

void EditorLoop::DeleteLine() {
  // Changes still in the buffer go with the line.
  DropKept(s_, 0, BufferLength());
  s_.lineTable.Clear(static_cast<size_t>(s_.cursorLine));
  s_.lineDirty = false;
  JoinLines(s_, s_.cursorLine);
  s_.cursorLine = std::min(s_.cursorLine, s_.lineCount - 1);
  if (s_.cursorLine < s_.topLine) s_.topLine = s_.cursorLine;
  FetchLine(s_);
  s_.cursorColumn = 0;
  fullRedraw_ = true;
}

void EditorLoop::Delete() {
  int length = BufferLength();
  char* b = s_.lineBuffer;
  if (s_.cursorColumn < length) {
    DropKept(s_, s_.cursorColumn, 1);
    std::memmove(b + s_.cursorColumn, b + s_.cursorColumn + 1, length - s_.cursorColumn);
    s_.lineDirty = true;
    lineRedraw_ = true;
    return;
  }
  if (s_.cursorColumn > length) {
    int to = std::min(s_.cursorColumn, s_.lineLimit);
    std::memset(b + length, ' ', to - length);
    b[to] = 0;
    s_.lineDirty = true;
  }
  if (!CommitLine(s_)) return;
  JoinLines(s_, s_.cursorLine);
  FetchLine(s_);
  fullRedraw_ = true;
}

void EditorLoop::Tab() {
  int tab = TabStop();
  int stop = (s_.cursorColumn / tab + 1) * tab;
  int length = BufferLength();
  if (s_.cursorColumn > length) {
    if (stop <= s_.lineLimit) s_.cursorColumn = stop;
    return;
  }
  int spaces = stop - s_.cursorColumn;
  if (length + spaces > s_.lineLimit) return;
  char* b = s_.lineBuffer;
  std::memmove(b + stop, b + s_.cursorColumn, length - s_.cursorColumn + 1);
  std::memset(b + s_.cursorColumn, ' ', spaces);
  s_.cursorColumn = stop;
  s_.lineDirty = true;
  lineRedraw_ = true;
}

void EditorLoop::NextWord() {
  CommitLine(s_);
  const char* line = LineText(s_, s_.cursorLine);
  int length = LineLength(s_, s_.cursorLine);
  int c = std::min(s_.cursorColumn, length);
  while (c < length && line[c] != ' ') ++c;
  for (;;) {
    while (c < length && line[c] == ' ') ++c;
    if (c < length || s_.cursorLine >= s_.lineCount - 1) break;
    ++s_.cursorLine;
    line = LineText(s_, s_.cursorLine);
    length = LineLength(s_, s_.cursorLine);
    c = 0;
  }
  s_.cursorColumn = c;
  if (s_.cursorLine > s_.topLine + s_.height - 1) {
    s_.topLine = std::max(s_.cursorLine - s_.height / 2, 0);
    fullRedraw_ = true;
  }
  lineRedraw_ = true;
}

void EditorLoop::PreviousWord() {
  CommitLine(s_);
  auto centre = [&] {
    if (s_.cursorLine < s_.topLine) {
      s_.topLine = std::max(s_.cursorLine - s_.height / 2, 0);
      fullRedraw_ = true;
    }
  };
  int c = s_.cursorColumn;
  for (;;) {
    const char* line = LineText(s_, s_.cursorLine);
    int length = LineLength(s_, s_.cursorLine);
    // From the end of a line the search starts on its last character, so that a last word of
    // one letter is found too.
    if (c > length) c = length;
    --c;
    if (c < 0) {
      if (s_.cursorLine != 0) {
        --s_.cursorLine;
        c = LineLength(s_, s_.cursorLine);
        centre();
        continue;
      }
      c = 0;
    }
    if (line[c] != ' ') {
      while (c > 0 && line[c] != ' ') --c;
      if (line[c] == ' ') ++c;
      break;
    }
    while (c > 0 && line[c] == ' ') --c;
    // Only blanks before the cursor: the word sought is on a line above. (A word that starts in
    // column 0 is found, not passed over.)
    if (c == 0 && line[0] == ' ' && s_.cursorLine > 0) {
      --s_.cursorLine;
      c = LineLength(s_, s_.cursorLine);
      centre();
      continue;
    }
    while (c > 0 && line[c] != ' ') --c;
    if (line[c] == ' ') ++c;
    centre();
    break;
  }
  s_.cursorColumn = c;
  lineRedraw_ = true;
}

// Keys act by their character byte, so that a control letter does what its key does (Ctrl-M is
// Enter, Ctrl-H Backspace, Ctrl-I Tab); Delete arrives as the DEL byte of Ctrl-Backspace.
void EditorLoop::HandleCharacter(uint8_t ch, KeyCode k) {
  s_.textChanged = true;
  // A glyph of the control range typed as a character (no scan code: "↓", "◘") is text, not the
  // key whose byte it shares; one whose byte is a line end or the end of a text cannot be held.
  if ((k >> 8) == 0 && (ch < 0x20 || ch == 0x7F)) {
    if (!notetext::IsStructureByte(ch)) InsertCharacter(ch, k);
    return;
  }
  switch (ch) {
    case key::Character(key::kEnter):
      Enter();
      break;
    case key::Character(key::kBackspace):
      Backspace();
      break;
    case key::Character(key::kCtrlY):
      DeleteLine();
      break;
    case key::Character(key::kCtrlBackspace):
      Delete();
      break;
    case key::Character(key::kTab):
      Tab();
      break;
    default:
      InsertCharacter(ch, k);
      break;
  }
}

KeyCode EditorLoop::HandleKey(KeyCode k) {
  switch (k) {
    case key::kHome:
      s_.cursorColumn = 0;
      break;
    case key::kEnd:
      // Behind the last character, so that a line of width + 1 characters is reached whole.
      s_.cursorColumn = BufferLength();
      break;
    case key::kUp:
      if (s_.ownForm) {
        RowUp();
        break;
      }
      CommitLine(s_);
      if (s_.cursorLine > 0) --s_.cursorLine;
      if (s_.cursorLine < s_.topLine) {
        s_.topLine = s_.cursorLine;
        fullRedraw_ = true;
      }
      break;
    case key::kDown:
      if (s_.ownForm) {
        RowDown();
        break;
      }
      CommitLine(s_);
      if (s_.cursorLine < s_.lineCount - 1) ++s_.cursorLine;
      if (s_.cursorLine >= s_.topLine + s_.height) {
        s_.topLine = s_.cursorLine - s_.height + 1;
        fullRedraw_ = true;
      }
      break;
    case key::kRight:
      // Through every character of a line, also one beyond the window's width, then to the
      // start of the next line.
      ++s_.cursorColumn;
      if (s_.ownForm ? s_.cursorColumn >= RowsOf(s_.cursorLine) * s_.width
                     : s_.cursorColumn >= s_.width && s_.cursorColumn > BufferLength()) {
        s_.cursorColumn = 0;
        if (s_.ownForm) {
          CommitLine(s_);
          if (s_.cursorLine < s_.lineCount - 1) ++s_.cursorLine;
        } else {
          followUpKey_ = key::kDown;
        }
      }
      break;
    case key::kLeft:
      if (--s_.cursorColumn < 0) {
        CommitLine(s_);
        s_.cursorColumn = 0;
        if (s_.cursorLine != 0 && s_.ownForm) {
          --s_.cursorLine;
          s_.cursorColumn = LineLength(s_, s_.cursorLine);
        } else if (s_.cursorLine != 0) {
          s_.cursorColumn = std::min(LineLength(s_, s_.cursorLine - 1), s_.width - 1);
          followUpKey_ = key::kUp;
        }
      }
      break;
    case key::kPgDn:
      CommitLine(s_);
      s_.cursorLine = std::min(s_.cursorLine + s_.height - 1, s_.lineCount - 1);
      s_.topLine = std::max(s_.cursorLine - s_.height + 1, 0);
      fullRedraw_ = true;
      break;
    case key::kPgUp:
      CommitLine(s_);
      s_.cursorLine = std::max(s_.cursorLine - (s_.height - 1), 0);
      s_.topLine = s_.cursorLine;
      fullRedraw_ = true;
      break;
    case key::kCtrlPgUp:
      CommitLine(s_);
      s_.cursorLine = s_.topLine = 0;
      fullRedraw_ = true;
      break;
    case key::kCtrlPgDn:
      CommitLine(s_);
      s_.cursorLine = s_.lineCount - 1;
      s_.topLine = std::max(s_.cursorLine - s_.height + 1, 0);
      fullRedraw_ = true;
      break;
    case key::kF9:
    case key::kF10:
      // A line that cannot be stored for want of memory is saved from the buffer.
      CommitLine(s_);
      return k;
    case key::kEscape:
      return k;
    case key::kCtrlEnd:
      if (s_.cursorColumn < BufferLength()) {
        DropKept(s_, s_.cursorColumn, BufferLength() - s_.cursorColumn);
        s_.lineBuffer[s_.cursorColumn] = 0;
      }
      s_.lineDirty = true;
      s_.textChanged = true;
      lineRedraw_ = true;
      break;
    case key::kCtrlRight:
      NextWord();
      break;
    case key::kClick:
      PlaceAtClick();
      break;
    case key::kCtrlLeft:
      PreviousWord();
      break;
    case kForeignKey:
      // Shown as the stand-in, kept as the character typed.
      s_.textChanged = true;
      InsertCharacter(notetext::kStandIn, k, kit_.terminal.ForeignCode());
      break;
    default: {
      uint8_t ch = key::Character(k == key::kDelete ? key::kCtrlBackspace : k);
      // Byte 0x1A ends a text file where it stands: in the text it would hide, and at the next
      // save cut off, everything after it. Ctrl-Z (and the arrow glyph typed as itself) is no key
      // here.
      if (ch != 0 && ch != kEndOfFileByte) HandleCharacter(ch, k);
      break;
    }
  }
  return 0;
}

// A click on a line of the text puts the cursor on the clicked cell; elsewhere it does nothing.
void EditorLoop::PlaceAtClick() {
  const ClickPoint at = LastClick(kit_);
  if (at.x < s_.left || at.x >= s_.left + s_.width || at.y < s_.top || at.y >= s_.top + s_.height)
    return;
  int line = s_.topLine, row = 0, column = at.x - s_.left;
  if (s_.ownForm) {
    // The rows as DrawWrapped lays them out from the window's top row.
    row = s_.topRow;
    for (int r = at.y - s_.top; r > 0 && line < s_.lineCount; --r) {
      if (++row >= RowsOf(line)) {
        ++line;
        row = 0;
      }
    }
  } else {
    line += at.y - s_.top;
    // The cursor's row may show its line from a later column.
    if (line == s_.cursorLine && line == s_.heldLine) column += CursorShift();
  }
  if (line >= s_.lineCount) return;
  CommitLine(s_);
  s_.cursorLine = line;
  s_.cursorColumn = row * s_.width + column;
}

// The cursor has left the held line: store it and take up the new one. When the edit cannot be
// stored (no memory) the cursor stays on its line, so that nothing typed is lost.
void EditorLoop::KeepHeldLine() {
  if (s_.cursorLine == s_.heldLine) return;
  if (CommitLine(s_)) {
    FetchLine(s_);
    return;
  }
  s_.cursorLine = s_.heldLine;
  if (s_.cursorLine < s_.topLine || s_.cursorLine >= s_.topLine + s_.height) {
    s_.topLine = std::max(s_.cursorLine - s_.height / 2, 0);
    fullRedraw_ = true;
  }
}

KeyCode EditorLoop::Run(const char* title, StringTable statusLine, bool resume) {
  statusLine_ = statusLine;
  if (!resume) {
    s_.lineDirty = false;
    s_.textChanged = false;
  }
  DrawBox(kit_, s_.left, s_.top, s_.width, s_.height, kit_.settings.windowFrameColour);
  DrawTitle(title);
  if (!resume) {
    s_.topLine = s_.cursorLine = s_.cursorColumn = s_.topRow = 0;
    if (s_.lineCount == 0) AppendLine(s_, "", 0);
    if (s_.lineCount == 0) return key::kEscape;  // not even one empty line: nothing can be edited
    FetchLine(s_);
  }
  viewLine_ = s_.topLine;
  fullRedraw_ = true;

  for (;;) {
    FollowShift();
    if (fullRedraw_) {
      // A window moved by a few lines lets the renderer scroll the rows instead of repainting
      // them; the cells decide what is shown all the same.
      int moved = s_.topLine - drawnTop_;
      if (!s_.ownForm && drawnTop_ >= 0 && moved != 0 && std::abs(moved) < s_.height)
        kit_.screen.AddHint(ScreenHint{ScreenHint::kScroll, static_cast<int16_t>(s_.top),
                                       static_cast<int16_t>(s_.top + s_.height - 1),
                                       static_cast<int16_t>(moved)});
      drawnTop_ = s_.topLine;
      if (statusLine_) StatusLine(kit_, statusLine_);
      DrawIndicator();
      DrawText();
      fullRedraw_ = lineRedraw_ = false;
    } else if (lineRedraw_) {
      DrawIndicator();
      DrawBufferRow();
      lineRedraw_ = false;
    }
    PlaceCursor();

    KeyCode k = followUpKey_;
    followUpKey_ = 0;
    if (!k) {
      // A stop signal writes the recovery file (the caller's guard) before the program ends.
      CheckInterrupt();
      // A paste here is text, typed in as its characters and line ends.
      // In a UTF-8 note every character is text, also one code page 437 lacks.
      PasteTargetGuard paste(kit_.terminal, s_.encoding == notetext::Encoding::kUtf8
                                                ? PasteTarget::kAnyText
                                                : PasteTarget::kText);
      // Escape ends without saving: with changes, a key split over a slow link is waited for.
      kit_.terminal.SetEscapeLosesText(s_.textChanged);
      k = ReadKey(kit_);
      kit_.terminal.SetEscapeLosesText(false);
    }
    s_.keysTopLine = -1;

    if (k == key::kF1) {
      CommitLine(s_);
      ShowKeyHelp(kit_);
      fullRedraw_ = true;
      drawnTop_ = -1;
      continue;
    }
    if (KeyCode end = HandleKey(k)) return end;
    KeepHeldLine();
    KeepCursorInView();
    DrawIndicator();
  }
}

void EditorLoop::DrawAgain(const char* title, StringTable statusLine, int below) {
  statusLine_ = statusLine;
  s_.height = std::max(1, kit_.screen.Rows() - below - s_.top);
  if (s_.keysTopLine < 0) {
    s_.keysTopLine = s_.topLine;
    s_.keysTopRow = s_.topRow;
  }
  s_.topLine = s_.keysTopLine;
  s_.topRow = s_.keysTopRow;
  if (s_.ownForm) {
    viewLine_ = s_.topLine;
    KeepCursorInView();
  } else if (s_.cursorLine >= s_.topLine + s_.height) {
    s_.topLine = s_.cursorLine - s_.height + 1;
  }
  DrawBox(kit_, s_.left, s_.top, s_.width, s_.height, kit_.settings.windowFrameColour);
  DrawTitle(title);
  if (statusLine_) StatusLine(kit_, statusLine_);
  DrawIndicator();
  DrawText();
  PlaceCursor();
}

}  // namespace

KeyCode RunEditor(Kit& kit, EditorState& s, const char* title, StringTable statusLine,
                  bool resume) {
  EditorLoop loop(kit, s);
  return loop.Run(title, statusLine, resume);
}

void DrawEditorAgain(Kit& kit, EditorState& s, const char* title, StringTable statusLine,
                     int below) {
  EditorLoop(kit, s).DrawAgain(title, statusLine, below);
}
