// vindbak-shots: pictures of the program's screens for the README. It runs the real program on a
// headless terminal and a fake clock over a fresh copy of the sample notes, presses the keys a
// user would, and writes the screen at each stop of its script twice: as an SVG picture (NAME.svg)
// and as text (NAME.txt: the glyphs, then the attributes in hex), which the golden test compares.
//
//   vindbak-shots NOTES-DIR OUTPUT-DIR
//
// The copy goes to a fresh directory /tmp/vindbak-shots.XXXXXX (removed at the end), whose random
// part the pictures show as "XXXXXX". Every run gives the same pictures, apart from the
// free-memory figure of the index form, which the text gives as '#': the notes and the
// index get fixed dates, and the clock stands still in 1995.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The work directory's random part, as the pictures show it.
constexpr char kWorkTemplate[] = "/tmp/vindbak-shots.XXXXXX";
constexpr size_t kRandomPart = 6;

// screen with every occurrence of the work directory's path shown as the template.
Screen MaskWorkDir(const Screen& screen, const std::string& work) {
  Screen masked = screen;
  for (int y = 0; y < screen.Rows(); ++y) {
    const std::string row = RowText(screen, y);
    for (size_t at = row.find(work); at != std::string::npos; at = row.find(work, at + 1))
      for (size_t i = work.size() - kRandomPart; i < work.size(); ++i)
        masked.At(static_cast<int>(at + i), y).ch = 'X';
  }
  return masked;
}

// The screen as text: each row's glyphs (UTF-8), then a blank line, then each row's attributes
// as two hex digits a cell. The free-memory figure of the index form varies with the machine:
// it is one '#'.
std::string ScreenAsText(const Screen& screen) {
  std::string glyphs, attrs;
  static const char kHex[] = "0123456789abcdef";
  for (int y = 0; y < screen.Rows(); ++y) {
    std::string row = RowText(screen, y);
    static const char kMemory[] = "Beschikbaar geheugen : ";
    if (size_t at = row.find(kMemory); at != std::string::npos) {
      // The figure becomes one '#', what follows it moves up, blanks fill the place it had.
      const size_t from = at + std::strlen(kMemory);
      size_t digits = 0;
      while (from + digits < row.size() && row[from + digits] >= '0' && row[from + digits] <= '9')
        ++digits;
      const size_t bar = std::min(row.find('\xB3', from), row.size());
      if (digits > 0 && bar > from + digits)
        row.replace(
            from, bar - from,
            "#" + row.substr(from + digits, bar - from - digits) + std::string(digits - 1, ' '));
    }
    glyphs += cp437::ToUtf8(row) + "\n";
    for (int x = 0; x < screen.Columns(); ++x) {
      attrs.push_back(kHex[screen.At(x, y).attr >> 4]);
      attrs.push_back(kHex[screen.At(x, y).attr & 0x0F]);
    }
    attrs += "\n";
  }
  return glyphs + "\n" + attrs;
}

bool WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "vindbak-shots: cannot write %s\n", file.c_str());
  return static_cast<bool>(out);
}

class ShotTerminal : public HeadlessTerminal {
 public:
  ShotTerminal(FakeClock& clock, std::deque<Step> script, fs::path output, std::string work)
      : HeadlessTerminal(clock),
        script_(std::move(script)),
        output_(std::move(output)),
        work_(std::move(work)) {}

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
    const Screen shown = MaskWorkDir(Shown(), work_);
    for (const auto& [file, bytes] :
         {std::pair{output_ / (s.name + ".svg"),
                    svgshot::ScreenToSvg(shown, palette, blink, options)},
          std::pair{output_ / (s.name + ".txt"), ScreenAsText(shown)}}) {
      if (!WriteFile(file, bytes)) {
        failed = true;
        return;
      }
      written.push_back(file.string());
    }
  }

  std::deque<Step> script_;
  fs::path output_;
  std::string work_;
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

int Run(std::deque<Step> script, const fs::path& output, const std::string& work, int argc,
        bool& failed) {
  FakeClock clock;  // 3 February 1995, 14:05:07
  ShotTerminal terminal(clock, std::move(script), output, work);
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: vindbak-shots NOTES-DIR OUTPUT-DIR\n");
    return 2;
  }
  fs::path notes = fs::absolute(argv[1]), output = fs::absolute(argv[2]);
  char made[sizeof kWorkTemplate];
  std::memcpy(made, kWorkTemplate, sizeof made);
  if (!mkdtemp(made)) {
    std::perror("vindbak-shots: /tmp");
    return 1;
  }
  const fs::path work = made;
  std::error_code ec;
  fs::create_directories(work / "notities");
  fs::create_directories(output);
  fs::copy(notes, work / "notities", fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "vindbak-shots: cannot copy %s: %s\n", notes.c_str(),
                 ec.message().c_str());
    fs::remove_all(work, ec);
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
  Run({Text('F'), Key(key::kEscape), Key(key::kEscape)}, output, work, 2, failed);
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
      Text('Z'),
      Shot("search-form", "Zoeken in de teksten"),
      Text('j'),
      Text('a'),
      Text('a'),
      Text('r'),
      Key(key::kEnter),
      Shot("search-list", "treffers in"),
      Key(key::kDown),
      Key(key::kDown),
      Key(key::kEnter),
      Key(key::kF4),
      Shot("viewer-search", "F3 Zoek"),
      Key(key::kEscape),
      Key(key::kEscape),
      Check("Hoofdmenu"),
      Key(key::kEscape),
  };
  int status = Run(std::move(script), output, work, 1, failed);
  if (status != 0) {
    std::fprintf(stderr, "vindbak-shots: the program ended with status %d\n", status);
    failed = true;
  }
  fs::current_path("/");
  fs::remove_all(work, ec);
  return failed ? 1 : 0;
}
