/*
 * Keeps what a program shows and reads on a headless terminal, for a test to search afterwards.
 * The overrides pass each call on to the base class and add to the lists; events alone holds the
 * order between the different kinds of call. The searches walk frames or reads and share one
 * match, row by row.
 */
#include "support/recording_terminal.h"

#include "platform/dos_files.h"

bool RecordingTerminal::Holds(const Screen& screen, const std::string& text) {
  for (int y = 0; y < screen.Rows(); ++y)
    if (RowText(screen, y).find(text) != std::string::npos) return true;
  return false;
}

// The pointer leads into frames: a later Present can move the list's contents, so use it before
// the program draws again.
const Screen* RecordingTerminal::FrameWith(const std::string& text) const {
  for (const Frame& f : frames)
    if (Holds(f.cells, text)) return &f.cells;
  return nullptr;
}

const Screen* RecordingTerminal::LastFrameWith(const std::string& text) const {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (Holds(it->cells, text)) return &it->cells;
  return nullptr;
}

int RecordingTerminal::ReadsShowing(const std::string& text) const {
  int n = 0;
  for (const KeyRead& r : reads) n += Holds(r.screen, text);
  return n;
}

std::string RecordingTerminal::ReadScreenWith(const std::string& text) const {
  for (const KeyRead& r : reads)
    if (Holds(r.screen, text)) return r.text;
  return "";
}

void RecordingTerminal::Present(const Screen& screen) {
  frames.push_back({screen, screen.Hints()});
  HeadlessTerminal::Present(screen);
  // Added after the base class has the screen, because Text() asks the terminal. onPresent comes
  // last and finds both records in place.
  events.push_back({Event::kPresent, palette, false, Text()});
  if (onPresent) onPresent();
}

KeyCode RecordingTerminal::ReadKey(int64_t timeoutMs) {
  // Recorded before the key is taken, so a read that times out counts too.
  reads.push_back({Shown(), Text(), where ? where() : dos::CurrentDir().Bytes()});
  if (onRead) onRead(static_cast<int>(reads.size()));
  return HeadlessTerminal::ReadKey(timeoutMs);
}

void RecordingTerminal::WritePalette(const Palette& p) {
  HeadlessTerminal::WritePalette(p);
  palettes.push_back(p);
  events.push_back({Event::kPalette, p, false, {}});
}

void RecordingTerminal::SetBlink(bool on) {
  HeadlessTerminal::SetBlink(on);
  events.push_back({Event::kBlink, {}, on, {}});
}

void RecordingTerminal::Restore() {
  HeadlessTerminal::Restore();
  events.push_back({Event::kRestore, {}, false, {}});
}
