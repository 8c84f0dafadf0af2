#include "editor/text_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "ui/kit.h"

namespace {

int TabStop(const EditorState& s) {
  return std::max(1, std::abs(s.tabSize));
}

bool IsTrailingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool AllocateText(EditorState& s, int capacity) {
  ReleaseText(s);
  if (capacity <= 0 || !s.lineTable.Allocate(static_cast<size_t>(capacity))) return false;
  s.capacity = capacity;
  s.lineCount = 0;
  return true;
}

bool AppendLine(EditorState& s, const char* text, size_t n) {
  if (s.lineCount >= s.capacity) return false;
  if (!s.lineTable[s.lineCount].Assign(text, n)) return false;
  ++s.lineCount;
  return true;
}

void ReleaseText(EditorState& s) {
  for (int i = s.lineCount; i-- > 0;) s.lineTable[i].Reset();
  s.lineTable.Reset();
  s.lineCount = 0;
  s.capacity = 0;
  s.lineDirty = false;
  s.heldLine = 0;
}

// ---- loading ----

LoadResult LoadTextFile(EditorState& s, const char* fileName) {
  s.lineCount = 0;
  dos::File file;
  if (!file.Open(fileName, "rt")) return LoadResult::NotFound;

  // Every line must fit the line buffer, whatever the window's width.
  const size_t pieceMax =
      static_cast<size_t>(std::clamp(s.width + 1, 1, EditorState::kMaxLineLength));
  const int tab = TabStop(s);

  // What a piece's tabs expanded beyond pieceMax columns is handed on to the following pieces, so
  // that no character of the file is lost; it holds no tabs, so expanding it again changes nothing.
  std::string carry;
  size_t carryPos = 0;
  std::string piece;
  std::vector<char> expanded;

  // The next piece: up to and including a line feed, at most pieceMax characters; false at the end.
  auto readPiece = [&]() {
    piece.clear();
    if (carryPos >= carry.size()) {
      // Nothing handed on: the piece comes from the file's buffer as one run.
      piece.resize(pieceMax);
      int stop = 0;
      piece.resize(file.ReadToLineFeed(piece.data(), pieceMax, stop));
      bool hadNul = std::memchr(piece.data(), 0, piece.size()) != nullptr;
      if (hadNul) piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
      if (stop == '\n') piece.push_back('\n');
      // A dropped terminator left room: the characters after it belong to this piece too.
      if (!(hadNul && stop == 0)) return !piece.empty();
    }
    while (piece.size() < pieceMax) {
      int c;
      if (carryPos < carry.size()) {
        c = static_cast<unsigned char>(carry[carryPos++]);
      } else {
        c = file.GetChar();
        if (c == EOF) break;
      }
      if (c == 0) continue;  // a line cannot hold the terminator
      piece.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (carryPos >= carry.size()) {
      carry.clear();
      carryPos = 0;
    }
    return !piece.empty();
  };

  while (readPiece()) {
    if (s.lineCount >= s.capacity) {
      // Cutting the text here would lose its end at the next save.
      file.Close();
      ReleaseText(s);
      return LoadResult::TooLong;
    }
    bool hadLineFeed = piece.back() == '\n';
    if (hadLineFeed) piece.pop_back();

    // Most pieces hold no tab: they are stored as they are (and fit, being at most pieceMax).
    if (!std::memchr(piece.data(), '\t', piece.size())) {
      if (!AppendLine(s, piece.data(), piece.size())) {
        file.Close();
        ReleaseText(s);
        return LoadResult::OutOfMemory;
      }
      continue;
    }
    // Expanded without a column limit; the cut at pieceMax is made here.
    size_t room = piece.size() * tab + tab + 1;
    expanded.assign(room, 0);
    ExpandTabs(piece.c_str(), expanded.data(), static_cast<int>(piece.size()) * tab, tab);
    size_t n = strnlen(expanded.data(), room);
    size_t keep = n;
    if (n > pieceMax) {
      keep = pieceMax;
      std::string rest(expanded.data() + keep, n - keep);
      if (hadLineFeed) rest.push_back('\n');
      rest.append(carry, carryPos, std::string::npos);
      carry = std::move(rest);
      carryPos = 0;
    }
    if (!AppendLine(s, expanded.data(), keep)) {
      file.Close();
      ReleaseText(s);
      return LoadResult::OutOfMemory;
    }
  }
  file.Close();
  return LoadResult::Loaded;
}

// ---- saving ----

void CompressLeadingSpaces(char* line, int tabSize) {
  if (tabSize <= 0) return;
  size_t n = 0;
  while (line[n] == ' ') ++n;
  if (n < static_cast<size_t>(tabSize)) return;
  size_t tabs = n / tabSize, spaces = n % tabSize;
  size_t rest = std::strlen(line + n);
  std::memset(line, '\t', tabs);
  std::memset(line + tabs, ' ', spaces);
  std::memmove(line + tabs + spaces, line + n, rest + 1);
}

bool SaveTextFile(const EditorState& s, const char* fileName) {
  dos::File file;
  if (!file.OpenReplace(fileName, false)) return false;
  std::string line;
  for (int i = 0; i < s.lineCount; ++i) {
    line.assign(s.lineDirty && i == s.heldLine ? s.lineBuffer : LineText(s, i));
    while (!line.empty() && IsTrailingBlank(line.back())) line.pop_back();
    if (s.tabSize > 0) {
      CompressLeadingSpaces(line.data(), s.tabSize);
      line.resize(std::strlen(line.c_str()));
    }
    line += "\r\n";
    if (!file.Write(line.data(), line.size())) return false;  // Close() drops the temporary
  }
  return file.Commit();
}

std::string RecoveryFileName(const char* fileName) {
  // Beside the note as it is named on disk, which may differ in case from fileName.
  return cp437::FromUtf8(dos::ResolvePath(fileName)) + ".herstel";
}

bool WriteRecoveryFile(const EditorState& s, const char* fileName) {
  return SaveTextFile(s, RecoveryFileName(fileName).c_str());
}

// ---- line operations ----

bool SplitLine(EditorState& s, int index, int column) {
  if (s.lineCount >= s.capacity || index < 0 || index >= s.lineCount) return false;
  const char* text = LineText(s, index);
  size_t length = LineLength(s, index);
  size_t at = std::min(static_cast<size_t>(std::max(column, 0)), length);
  HeapString head, tail;
  if (!head.Assign(text, at) || !tail.Assign(text + at, length - at)) return false;
  for (int i = s.lineCount; i > index + 1; --i) s.lineTable[i] = std::move(s.lineTable[i - 1]);
  s.lineTable[index] = std::move(head);
  s.lineTable[index + 1] = std::move(tail);
  ++s.lineCount;
  return true;
}

bool JoinLines(EditorState& s, int index) {
  if (s.lineCount < 2 || index < 0 || index > s.lineCount - 2) return false;
  size_t a = LineLength(s, index), b = LineLength(s, index + 1);
  if (a + b >= static_cast<size_t>(EditorState::kJoinLimit)) return false;
  char joined[EditorState::kJoinLimit];
  std::memcpy(joined, LineText(s, index), a);
  std::memcpy(joined + a, LineText(s, index + 1), b);
  HeapString line;
  if (!line.Assign(joined, a + b)) return false;
  s.lineTable[index] = std::move(line);
  for (int i = index + 1; i < s.lineCount - 1; ++i) s.lineTable[i] = std::move(s.lineTable[i + 1]);
  s.lineTable[s.lineCount - 1].Reset();
  --s.lineCount;
  return true;
}

bool CommitLine(EditorState& s) {
  if (!s.lineDirty) return true;
  HeapString line;
  if (!line.Assign(s.lineBuffer)) return false;
  s.lineTable[s.heldLine] = std::move(line);
  s.lineDirty = false;
  return true;
}

void FetchLine(EditorState& s) {
  const char* text = LineText(s, s.cursorLine);
  size_t n = std::min(std::strlen(text), static_cast<size_t>(EditorState::kMaxLineLength));
  std::memcpy(s.lineBuffer, text, n);
  s.lineBuffer[n] = 0;
  s.heldLine = s.cursorLine;
  s.lineDirty = false;
}
