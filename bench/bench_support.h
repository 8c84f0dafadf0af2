// What the micro-benchmarks share: the fixtures (made by make_fixtures.py on first use), a program
// on a headless screen, and a terminal that presents through the real renderer.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "index/keyword_table.h"
#include "terminal/headless_terminal.h"
#include "terminal/renderer.h"
#include "terminal/terminal.h"
#include "ui/kit.h"

namespace bench {

// The fixture directory (VINDBAK_BENCH_FIXTURES overrides the one in the build directory); the
// fixtures are written when its notes are missing. Empty when they cannot be made.
inline std::string FixtureDir() {
  const char* env = std::getenv("VINDBAK_BENCH_FIXTURES");
  std::string dir = env && *env ? env : VINDBAK_FIXTURE_DIR;
  std::string probe = dir + "/notes/N0000500.VBK";
  if (access(probe.c_str(), R_OK) != 0) {
    std::string command =
        std::string("python3 '") + VINDBAK_FIXTURE_SCRIPT + "' '" + dir + "' >/dev/null";
    if (std::system(command.c_str()) != 0 || access(probe.c_str(), R_OK) != 0) return {};
  }
  return dir;
}

// The kit and a keyword table on a headless 80 x 25 VGA screen.
struct HeadlessProgram {
  HeadlessProgram() : terminal(clock, 25, 80, 2), kit(terminal, clock) { VideoStart(kit); }
  FakeClock clock;
  HeadlessTerminal terminal;
  Kit kit;
  std::unique_ptr<KeywordTable> table = std::make_unique<KeywordTable>();  // it is large
};

// A terminal whose presents go through the renderer of the real terminal (xterm strings, 16
// colours, UTF-8) into a byte count, and whose keys come from a function.
class RendererTerminal : public Terminal {
 public:
  explicit RendererTerminal(std::function<KeyCode()> keys)
      : renderer_(TermCaps::Ansi(), ColourMode::k16, true, 25, 80), keys_(std::move(keys)) {}
  int Rows() const override { return 25; }
  int Columns() const override { return 80; }
  void Present(const Screen& screen) override {
    out_.clear();
    renderer_.Present(screen, out_);
    lastBytes = out_.size();
    totalBytes += out_.size();
  }
  KeyCode ReadKey(int64_t) override { return keys_(); }
  bool KeyWaiting() override { return false; }
  int DetectAdapter() override { return 2; }
  void ReadPalette(Palette& out) override { out = Palette{}; }
  void WritePalette(const Palette&) override {}
  void SetBlink(bool on) override { renderer_.SetBlink(on); }
  void Restore() override {}

  size_t lastBytes = 0, totalBytes = 0;

 private:
  Renderer renderer_;
  std::function<KeyCode()> keys_;
  std::string out_;
};

}  // namespace bench
