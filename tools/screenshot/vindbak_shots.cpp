// vindbak-shots: pictures of the program's screens for the README. It runs the real program on a
// headless terminal and a fake clock over a fresh copy of the sample notes, presses the keys a
// user would, and writes the screen as an SVG file at each stop of its script.
//
//   vindbak-shots NOTES-DIR WORK-DIR OUTPUT-DIR
//
// WORK-DIR is emptied and filled with the copy (and the printer's output). The same work
// directory gives the same pictures, apart from the free-memory figure of the index form: the
// notes and the index get fixed dates, and the clock stands still in 1995.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "platform/cp437.h"
#include "screenshot/svg_screen.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"

namespace fs = std::filesystem;

namespace {

// One step of a script: a key, or a picture of what the screen shows when the program next asks
// for a key (or, during a print transfer, looks whether one is waiting).
struct Step {
  enum Kind { kKey, kShot, kShotInTransfer } kind;
  KeyCode key = 0;
  std::string name;    // file name without .svg
  std::string expect;  // CP437 text the screen must show, so that a drifted script is caught
  bool keep = true;    // false: only the check, no picture
};

Step Key(KeyCode k) {
  return {Step::kKey, k, "", ""};
}
Step Text(char c) {
  return Key(key::ForCharacter(static_cast<uint8_t>(c)));
}
Step Shot(const char* name, const char* expect) {
  return {Step::kShot, 0, name, expect};
}
Step Check(const char* expect) {
  return {Step::kShot, 0, "check", expect, false};
}
Step ShotInTransfer(const char* name, const char* expect) {
  return {Step::kShotInTransfer, 0, name, expect};
}

class ShotTerminal : public HeadlessTerminal {
 public:
  ShotTerminal(FakeClock& clock, std::deque<Step> script, fs::path output)
      : HeadlessTerminal(clock), script_(std::move(script)), output_(std::move(output)) {}

  KeyCode ReadKey(int64_t) override {
    for (;;) {
      if (script_.empty()) {
        // The script ended before the program did: leave, but count it as a failure.
        if (++overrun_ > 50) std::abort();
        failed = true;
        return key::kEscape;
      }
      Step s = script_.front();
      script_.pop_front();
      if (s.kind == Step::kKey) return s.key;
      if (s.kind == Step::kShotInTransfer) {
        std::fprintf(stderr, "vindbak-shots: %s: no print transfer before the next key\n",
                     s.name.c_str());
        failed = true;
        continue;
      }
      Take(s);
    }
  }

  bool KeyWaiting() override {
    if (!script_.empty() && script_.front().kind == Step::kShotInTransfer) {
      Take(script_.front());
      script_.pop_front();
    }
    return false;  // the transfer runs to its end
  }

  bool failed = false;
  std::vector<std::string> written;
  bool ScriptDone() const { return script_.empty(); }

 private:
  void Take(const Step& s) {
    std::string text = Text();
    if (text.find(s.expect) == std::string::npos) {
      std::fprintf(stderr, "vindbak-shots: %s: the screen does not show \"%s\":\n%s\n",
                   s.name.c_str(), cp437::ToUtf8(s.expect).c_str(), Dump().c_str());
      failed = true;
      return;
    }
    if (!s.keep) return;
    svgshot::SvgOptions options;
    options.title = "VINDBAK: " + s.name;
    std::string svg = svgshot::ScreenToSvg(Shown(), palette, blink, options);
    fs::path file = output_ / (s.name + ".svg");
    std::ofstream out(file, std::ios::binary);
    out << svg;
    out.close();
    if (!out) {
      std::fprintf(stderr, "vindbak-shots: cannot write %s\n", file.c_str());
      failed = true;
      return;
    }
    written.push_back(file.string());
  }

  std::deque<Step> script_;
  fs::path output_;
  int overrun_ = 0;
};

std::time_t LocalStamp(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void SetStamp(const fs::path& file, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Sets every note (and, with index true, every VINDBAK.DAT) under root to the given time.
void StampTree(const fs::path& root, std::time_t notes, std::time_t index) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    if (name == "VINDBAK.DAT")
      SetStamp(entry.path(), index);
    else
      SetStamp(entry.path(), notes);
  }
}

int Run(std::deque<Step> script, const fs::path& output, int argc, bool& failed) {
  FakeClock clock;  // 3 February 1995, 14:05:07
  ShotTerminal terminal(clock, std::move(script), output);
  Kit kit(terminal, clock);
  int status = RunVindbak(kit, argc);
  if (!terminal.ScriptDone()) {
    std::fprintf(stderr, "vindbak-shots: the program ended before the script\n");
    failed = true;
  }
  failed = failed || terminal.failed;
  for (const std::string& f : terminal.written) std::printf("%s\n", f.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vindbak-shots NOTES-DIR WORK-DIR OUTPUT-DIR\n");
    return 2;
  }
  fs::path notes = fs::absolute(argv[1]), work = fs::absolute(argv[2]),
           output = fs::absolute(argv[3]);
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "notities");
  fs::create_directories(output);
  fs::copy(notes, work / "notities", fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "vindbak-shots: cannot copy %s: %s\n", notes.c_str(),
                 ec.message().c_str());
    return 1;
  }
  // The printer is a file beside the notes; it must be there, as a missing one is not ready.
  std::ofstream(work / "lpt1").close();
  setenv("VINDBAK_LPT1", (work / "lpt1").c_str(), 1);
  fs::current_path(work / "notities");

  bool failed = false;
  std::time_t written = LocalStamp(1995, 1, 10, 9, 0), indexed = LocalStamp(1995, 2, 1, 8, 30);
  StampTree(work / "notities", written, written);
  // A first run builds the index of the subdirectory shown; it then gets its date.
  Run({Text('F'), Key(key::kEscape), Key(key::kEscape)}, output, 2, failed);
  StampTree(work / "notities", written, indexed);

  std::deque<Step> script = {
      Shot("banner", "\xDB"),
      Key(key::kEnter),
      Shot("main-menu", "Hoofdmenu"),
      Text('F'),
      Shot("submenu", "Submenu"),
      Text('B'),
      Shot("index-form", "Gegevens van VINDBAK.DAT"),
      Key(key::kEscape),
      Text('V'),
      Key(key::kDown),
      Key(key::kDown),
      Shot("keyword-list", "zoekwoorden"),
      Key(key::kEnter),
      Shot("viewer-keyword", "Printen"),
      Key(key::kEscape),
      Key(key::kEscape),
      Text('T'),
      Shot("file-list", "vindbakbestanden"),
      Key(key::kEnter),
      Shot("viewer", "BOF"),
      Key(key::kF7),
      ShotInTransfer("print-progress", "\x10"),
      Shot("print-question", "Wis?"),
      Key(key::kEnter),  // "Nee": the print file stays
      Key(key::kF5),
      Shot("name-form", "Wijzig bestandenlijst"),
      Key(key::kEnter),
      Key(key::kDown),
      Key(key::kDown),
      Key(key::kDown),
      Key(key::kEnd),
      Shot("editor", "BEGROOT.VBK"),
      Key(key::kF1),
      Shot("editor-help", "Editor toetsen"),
      Key(key::kEscape),
      Key(key::kEscape),  // leaves the editor without saving
      Key(key::kEscape),
      Key(key::kEscape),
      Check("Hoofdmenu"),  // the road led back
      Key(key::kEscape),
  };
  int status = Run(std::move(script), output, 1, failed);
  if (status != 0) {
    std::fprintf(stderr, "vindbak-shots: the program ended with status %d\n", status);
    failed = true;
  }
  return failed ? 1 : 0;
}
