// Terminal strings with parameters, expanded without ncurses where they are simple.
// clang-format off
// Before ncurses' headers, whose macros (columns, lines) clash with names in them.
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "terminal/ncurses_terminal.h"
#include "terminal/renderer.h"
// clang-format on

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The expansion of a terminal string's parameters is done by hand for the simple forms; it must
// give what tiparm gives for every string of every installed entry, and leave the rest to it.
TEST(Renderer, ParametersExpandAsTiparmExpandsThem) {
  const int values[][2] = {{0, 0}, {1, 2}, {9, 10}, {23, 79}, {99, 100}, {24, 80}, {-1, 3}};
  auto expected = [](const std::string& cap, int a, int b) {
    const char* s = tiparm(cap.c_str(), a, b);
    return std::string(s ? s : "");
  };
  // Hand-made strings: the simple forms and ones only tiparm understands.
  const std::vector<std::string> made = {"\x1b[%i%p1%d;%p2%dH",
                                         "\x1b[%p2%d;%p1%dH",
                                         "\x1b[%i%i%p1%dX",
                                         "%p1%d%%",
                                         "100%%",
                                         "\x1b[%p1%dC$<5>",
                                         "\x1b=%p1%' '%+%c%p2%' '%+%c",
                                         "\x1b[%p1%02dG",
                                         "%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m",
                                         "\x1b[%p1%d;%p1%dr",
                                         "abc"};
  for (const std::string& cap : made)
    for (const auto& v : values)
      EXPECT_EQ(ExpandParameters(cap, v[0], v[1]), expected(cap, v[0], v[1])) << cap;

  const char* names[] = {"cup",  "hpa", "vpa", "cuf", "cub", "cuu", "cud", "csr",
                         "indn", "rin", "il",  "dl",  "ich", "ech", "rep"};
  int entries = 0;
  for (const char* dir : {"/lib/terminfo", "/usr/share/terminfo", "/etc/terminfo"}) {
    std::error_code ec;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (!file.is_regular_file()) continue;
      const std::string term = file.path().filename().string();
      if (!LoadTerminfoEntry(term.c_str(), -1)) continue;
      ++entries;
      for (const char* name : names) {
        char* cap = tigetstr(name);
        if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;
        const std::string text = cap;
        for (const auto& v : values)
          EXPECT_EQ(ExpandParameters(text, v[0], v[1]), expected(text, v[0], v[1]))
              << term << " " << name;
      }
      del_curterm(cur_term);
    }
  }
  EXPECT_GT(entries, 0) << "no terminal entries found to compare with";
}

// A malformed entry under TERMINFO must not crash the first screen: what tiparm cannot expand
// with numbers alone is no capability.
TEST(Renderer, OnlyStringsThatTakeNumbersGoToTiparm) {
  struct Case {
    const char* cap;
    int count;
    bool expandable;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 2, true},
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", 2, true},
      {"%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m", 1, true},
      {"%p1%Pa%ga%:-3d%p2%02x%p1%X%p2%o%%", 2, true},
      {"%p1%p2%&%p1%|%!%~%A%O%=%>%m%*%/%^%d", 2, true},
      {"\x1b]4;%p1%d;rgb:%p2%{255}%*%{1000}%/%2.2X/%p3%d/%p4%d\x1b\\", 4, true},
      {"plain", 0, true},
      {"%p1%s", 2, false},
      {"cup=%p1%l%d", 2, false},
      {"%p3%d", 2, false},
      {"%p0%d", 2, false},
      {"\x1b[%p1%d%", 2, false},
      {"%z", 2, false},
      {"%{12", 2, false},
      {"%{}", 2, false},
      {"%'a", 2, false},
      {"%P1", 2, false},
      {"%:-5s", 2, false},
      {"%5.", 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandableWithNumbers(c.cap, c.count), c.expandable) << c.cap;
    if (!c.expandable && c.count == 2) {
      EXPECT_EQ(ExpandParameters(c.cap, 3, 4), "") << c.cap;
    }
  }
}

// A printing terminal's entry is found and refused: nothing of it may stay loaded, whatever
// entries the machine has.
TEST(Renderer, ARefusedTerminfoEntryStaysUnloaded) {
  TempDir dir;
  dir.Write("entries.src",
            "vbprinter|a printing terminal,\n\thc, cols#80,\n"
            "vbscreen|a screen,\n\tcols#80, lines#24, cup=\\E[%i%p1%d;%p2%dH,\n");
  const std::string tic = "tic -x -o '" + dir.path() + "' '" + dir.path() + "/entries.src'";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  ScopedEnv terminfo("TERMINFO", dir.path());
  ScopedEnv dirs("TERMINFO_DIRS", dir.path());
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"vbprinter", false}, {"vbscreen", true}, {"vbnowhere", false}};
  for (const Case& c : cases) {
    ASSERT_EQ(cur_term, nullptr) << c.name;
    EXPECT_EQ(LoadTerminfoEntry(c.name, -1), c.loads) << c.name;
    EXPECT_EQ(cur_term != nullptr, c.loads) << c.name;
    if (cur_term) del_curterm(cur_term);
  }
}
