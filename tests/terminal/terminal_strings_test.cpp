// Terminal strings with parameters, expanded without ncurses where they are simple.
// clang-format off
#include "terminal/renderer.h"  // before ncurses' headers, whose macros clash with its names
// clang-format on

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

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
      int error = 0;
      if (setupterm(term.c_str(), -1, &error) != OK) continue;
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
