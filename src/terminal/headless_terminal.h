// A terminal for tests: keys come from a script, time from a FakeClock, and what was presented can
// be read back as text lines, attributes and palette.
#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(FakeClock& clock, int rows = 25, int columns = 80, int adapter = 2);

  // Script: keys are taken in order. key::kNone in the script stands for "no key before the
  // time-out": a read with a time-out returns kNone after advancing the clock by it.
  void PushKeys(std::initializer_list<KeyCode> keys);
  void PushKey(KeyCode k) { keys_.push_back(k); }
  // A typed character code page 437 lacks, as the real terminal's decoder gives it.
  void PushForeign(char32_t code);
  // Each CP437 byte of text as its character KeyCode.
  void PushText(const char* text);
  // A paste of these bytes (UTF-8), between the keys pushed before and after it; it gives its
  // keys where it lands when it is read, as the real terminal's paste does.
  void PushPaste(std::string bytes);
  // A left click on the cell x, y (from 0 at the top left).
  void PushClick(int x, int y);
  // The terminal gets rows rows, between the keys pushed before and after it, as a window made
  // taller or shorter: Rows() follows, and the next read gives key::kResize.
  void PushResize(int rows);
  // Bells rung for characters a paste left out.
  int bells = 0;
  // Whether the screen that read each key would lose typed text to an Escape.
  std::vector<bool> escapeLosesText;
  size_t PendingKeys() const { return keys_.size(); }
  // Reads made after the script ran out (each answered with Escape). After 200 of them the
  // terminal throws, so that a test whose screen never ends fails instead of hanging.
  int exhaustedReads = 0;

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  void Present(const Screen& screen) override;
  KeyCode ReadKey(int64_t timeoutMs) override;
  bool KeyWaiting() override;
  int DetectAdapter() override { return adapter_; }
  void ReadPalette(Palette& out) override { out = startPalette; }
  void WritePalette(const Palette& p) override {
    palette = p;
    ++paletteWrites;
  }
  void SetBlink(bool on) override { blink = on; }
  void Restore() override { restored = true; }

  // What was presented last.
  const Screen& Shown() const { return shown_; }
  // Row y of the presented screen as CP437 text (all columns) or as UTF-8 glyphs.
  std::string Row(int y) const;
  std::string RowUtf8(int y) const;
  // The whole presented screen as CP437 text, each row ended by '\n'.
  std::string Text() const { return ScreenText(shown_); }
  uint8_t AttrAt(int x, int y) const { return shown_.At(x, y).attr; }
  uint8_t CharAt(int x, int y) const { return shown_.At(x, y).ch; }
  // The whole presented screen, rows joined by '\n', as UTF-8 (for failure messages).
  std::string Dump() const;
  int presentCount = 0;

  Palette startPalette;  // what ReadPalette answers
  Palette palette;       // the last palette written
  int paletteWrites = 0;
  bool blink = true;
  bool restored = false;

 private:
  FakeClock& clock_;
  int rows_, columns_, adapter_;
  // Whether a paste has a key for the screen that reads now (pastes whose turn came and that
  // give nothing there are passed over).
  bool PasteKeyReady();
  std::deque<KeyCode> keys_;
  std::deque<std::string> pastes_;
  std::deque<char32_t> foreign_;   // the code point of each kForeignKey in keys_
  std::deque<ClickPoint> clicks_;  // one for each key::kClick pushed with PushClick
  std::deque<int> resizes_;        // the rows of each key::kResize pushed with PushResize
  // The resize at the front of the script takes effect (it is read or looked at).
  void ApplyResize();
  termkeys::PasteKeys paste_;
  Screen shown_;
};
