// A VINDBAK.CFG written in UTF-8 by a text editor: its names are read as such, and the
// configuration menu rewrites it in UTF-8, every character of every name kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app_fixture.h"
#include "platform/dos_files.h"

namespace {

// Plain ASCII, so the same bytes are expected whether the file is written in UTF-8 or in code page
// 437.
const std::string kHeader = ";Dit is een Configuratiebestand bij VINDBAK.EXE (03.02.95)\r\n";

std::vector<std::string> NamesOf(Configuration& p) {
  std::vector<std::string> names;
  for (int i = 0; i < p.subdirCount; ++i) names.push_back(p.subdirNames[i].c_str());
  return names;
}

// The text in UTF-16 little-endian with its byte order mark, as a Windows editor writes it.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    // The first byte gives the length: below 0x80 one byte, below 0xE0 two, otherwise three. The
    // input must be whole UTF-8 without four-byte characters, so that each character fits one
    // 16-bit unit.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    // For example C3 AB gives 0x03 << 6 | 0x2B = 0xEB.
    if (n == 2) cp = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
    // For example the euro, E2 82 AC, gives 0x2000 | 0x80 | 0x2C = 0x20AC, which goes out low byte
    // first as AC 20.
    if (n == 3) cp = (c & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
    out.push_back(static_cast<char>(cp & 0xFF));
    out.push_back(static_cast<char>(cp >> 8));
    i += n;
  }
  return out;
}

struct ConfigUtf8Test : AppTest, ::testing::Test {
  ConfigUtf8Test() { Start(); }
};

// Code page 437 has a section sign (0x15) but no euro, which is held as 0xFE. The rewritten file
// must still have the euro, so the held name alone is not enough to write it from. The skipped
// comment with a euro stands between two names to show that it does not disturb them.
TEST_F(ConfigUtf8Test, NamesAreReadInCodePage437AndWrittenBackInUtf8) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> names;  // as the program holds them: CP437
    std::string rewritten;           // after Escape in the configuration menu
  } cases[] = {
      {"accented names, a euro, a section sign",
       ";Jeroen \xE2\x80\x94 thuis\r\n0\r\nFinanci\xC3\xABn\r\n  Cr\xC3\xA8me  \r\n"
       "Recepten \xE2\x82\xAC\r\n; \xE2\x82\xAC overgeslagen\r\n\xC2\xA7 Wetten\r\n",
       {"Financi\x89n", "Cr\x8Ame", "Recepten \xFE", "\x15 Wetten"},
       kHeader +
           "0\r\nFinanci\xC3\xABn\r\nCr\xC3\xA8me\r\nRecepten \xE2\x82\xAC\r\n\xC2\xA7 Wetten\r\n"},
      {"no names: the defaults, in UTF-8",
       ";Jeroen\xE2\x80\x99s\r\n1\r\n",
       {},
       kHeader + "1\r\nFinanci\xC3\xABn\r\nPersoneel \r\nGebouwen\r\nOnderwijs\r\nDiversen \r\n"},
      {"UTF-16 with its mark is read, and written back in UTF-8",
       Utf16Le(";Jeroen\r\n0\r\nFinanci\xC3\xABn\r\nRecepten \xE2\x82\xAC\r\n"),
       {"Financi\x89n", "Recepten \xFE"},
       kHeader + "0\r\nFinanci\xC3\xABn\r\nRecepten \xE2\x82\xAC\r\n"},
      {"code page 437 stays code page 437",
       "1\r\nFinanci\x89n\r\n\x15 Wetten\r\n",
       {"Financi\x89n", "\x15 Wetten"},
       kHeader + "1\r\nFinanci\x89n\r\n\x15 Wetten\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.CFG", c.file);
    ShownResult(kit, ReadConfig(config(), clock));
    EXPECT_EQ(NamesOf(config()), c.names);
    EXPECT_FALSE(terminal.Shows("Ongeldig"));
    // Escape keeps the printer choice but still makes the menu rewrite the file, which is what is
    // tested here.
    Keys({key::kEscape});
    ConfigMenu(kit, config());
    EXPECT_EQ(dir.Read("VINDBAK.CFG"), c.rewritten);
    // And read again as the next start finds it.
    Configuration again;
    ShownResult(kit, ReadConfig(again, clock));
    std::vector<std::string> defaults = {"Financi\x89n", "Personeel", "Gebouwen", "Onderwijs",
                                         "Diversen"};
    // A file without names gives an empty list at first; the menu then writes the default names,
    // so the second reading finds those.
    EXPECT_EQ(NamesOf(again), c.names.empty() ? defaults : c.names);
  }
}

TEST_F(ConfigUtf8Test, AFolderNamedInUtf8IsEntered) {
  dir.Write("VINDBAK.CFG", "1\r\nFinanci\xC3\xABn\r\n");
  // The folder on disk has the UTF-8 spelling, while the configuration holds the name with the
  // single byte 0x89. Resolve has to bring the two together.
  ASSERT_EQ(mkdir((dir.path() + "/Financi\xC3\xABn").c_str(), 0755), 0);
  ShownResult(kit, ReadConfig(config(), clock));
  // Stops the test here if no name was read, because slot 0 is used next.
  ASSERT_EQ(config().subdirCount, 1);
  dos::Folder folder;
  EXPECT_TRUE(folder.Open(dos::Resolve(config().subdirNames[0].c_str())));
  // The opened folder reports its name as spelled on disk, not as held in the configuration.
  EXPECT_EQ(folder.Path().Name(), "Financi\xC3\xABn");
}

}  // namespace
