// One piece of the real program as a whole process, on a headless screen, so that bench/compare
// can time it beside grep, cat, less and nano:
//   vindbak-bench [-n N] index DIR   VINDBAK.DAT deleted, then the index built from the notes
//   vindbak-bench [-n N] load DIR    the index of DIR loaded (built first when it is not current)
//   vindbak-bench [-n N] view FILE   the viewer's load and first screen, then Escape
//   vindbak-bench [-n N] edit FILE   the editor's load and first screen, then F10 (save)
// With -n the work is repeated N times in the process and the median time is written to stderr.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "access/viewer.h"
#include "editor/edit_entry.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
#include "terminal/headless_terminal.h"
#include "ui/program_messages.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vindbak-bench [-n N] index|load|view|edit PATH\n");
  return 2;
}

// The directory part of path (made current) and the name behind it.
std::string EnterDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if (chdir(dir.c_str()) != 0) return std::string();
  return path.substr(slash + 1);
}

// One run of the chosen work; false when the program reported a failure.
bool RunOnce(Kit& kit, KeywordTable& table, HeadlessTerminal& terminal, const std::string& what,
             const std::string& name) {
  if (what == "index") {
    dos::Delete(dos::Resolve("VINDBAK.DAT"));
    return UpdateIndex(table).ok && table.keywordCount > 0;
  }
  if (what == "load") return UpdateIndex(table).ok && table.keywordCount > 0;
  if (what == "view") {
    terminal.PushKey(key::kEscape);
    return ViewTextFile(kit, 1, dos::Resolve(name.c_str()), 0) == 1;
  }
  terminal.PushKey(key::kF10);
  return EditTextFile(kit, 1, 1, kit.screen.Columns() - 2, kit.screen.Rows() - 3, 30000,
                      dos::Resolve(name.c_str()), name.c_str(), 4, kMainStatusLine) == key::kF10;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 0;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "-n") == 0) {
    repeat = std::atoi(argv[arg + 1]);
    arg += 2;
  }
  if (argc - arg != 2) return Usage();
  std::string what = argv[arg], path = argv[arg + 1];
  if (what != "index" && what != "load" && what != "view" && what != "edit") return Usage();

  std::string name;
  if (what == "index" || what == "load") {
    if (chdir(path.c_str()) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  } else {
    name = EnterDirectoryOf(path);
    if (name.empty()) {
      std::perror(path.c_str());
      return 1;
    }
  }

  FakeClock clock;
  HeadlessTerminal terminal(clock, 25, 80, 2);
  Kit kit(terminal, clock);
  VideoStart(kit);
  auto table = std::make_unique<KeywordTable>();  // on the heap: it is large

  if (repeat <= 0) {
    const int status = RunOnce(kit, *table, terminal, what, name) ? 0 : 1;
    // The program keeps the table of a subdirectory for the rest of its run and never takes it
    // apart on entering one: the process ends here without releasing its entries one by one.
    std::fflush(nullptr);
    std::_Exit(status);
  }

  std::vector<double> ms;
  for (int i = 0; i < repeat; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!RunOnce(kit, *table, terminal, what, name)) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::fprintf(stderr, "%s: median %.3f ms over %d runs (min %.3f, max %.3f)\n", what.c_str(),
               ms[ms.size() / 2], repeat, ms.front(), ms.back());
  return 0;
}
