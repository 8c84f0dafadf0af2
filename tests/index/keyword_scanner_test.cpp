// Notes read side by side for the index: what the threads read is what one reader reads, note by
// note, and the index made from it is the one a note-by-note reading makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "index/keywords.h"
#include "index_test_env.h"
#include "platform/dos_files.h"

namespace {

// A note whose lines try the reader: keywords, pieces of a line longer than 159 characters, lines
// passed over, an unpaired tilde, code page 437 bytes.
std::string NoteText(int n) {
  std::string text = "Notitie " + std::to_string(n) + "\r\n";
  for (int line = 0; line < n % 23; ++line) {
    switch ((n + line) % 6) {
      case 0:
        text += "over ~Sleutel " + std::to_string(n % 7) + "~ en ~meer~\r\n";
        break;
      case 1:
        text += std::string(150 + n % 20, 'x') + "~lang " + std::to_string(line) + "~\r\n";
        break;
      case 2:
        text += "; ~niet~ geteld\r\n";
        break;
      case 3:
        text += "een ~open einde\r\n";
        break;
      case 4:
        text += "caf\x82 ~co\x94rdinatie~\r\n";
        break;
      default:
        text += "\r\n";
        break;
    }
  }
  return text;
}

void ExpectSame(const NoteKeywords& a, const NoteKeywords& b, size_t i) {
  EXPECT_EQ(static_cast<int>(a.ending), static_cast<int>(b.ending)) << i;
  ASSERT_EQ(a.found.size(), b.found.size()) << i;
  for (size_t k = 0; k < a.found.size(); ++k) {
    EXPECT_EQ(a.Keyword(a.found[k]), b.Keyword(b.found[k])) << i << ":" << k;
    EXPECT_EQ(a.found[k].line, b.found[k].line) << i << ":" << k;
  }
}

class KeywordScannerTest : public IndexTest {
 protected:
  // count notes N0000.VBK ...; their names in the order given.
  std::vector<std::string> WriteNotes(int count) {
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "N%04d.VBK", n);
      dir.Write(name, NoteText(n));
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(KeywordScannerTest, ThreadsReadWhatOneReaderReadsNoteByNote) {
  std::vector<std::string> names = WriteNotes(150);
  names[37] = "WEG.VBK";  // not there: it cannot be opened
  struct Case {
    const char* what;
    size_t taken;  // notes taken before the scanner goes; the rest is left unread
  } cases[] = {{"every note", names.size()}, {"stopped after a few", 5}, {"none", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<dos::DiskPath> paths;
    for (const std::string& name : names) paths.push_back(dos::Resolve(name));
    std::vector<const dos::DiskPath*> order;
    for (size_t i = 0; i < names.size(); ++i) order.push_back(i == 50 ? nullptr : &paths[i]);
    KeywordScanner scanner(order);
    for (size_t i = 0; i < c.taken; ++i) {
      NoteKeywords alone;
      if (order[i]) ScanNote(*order[i], alone);
      ExpectSame(scanner.Take(i), alone, i);
    }
    if (c.taken > 37) {
      EXPECT_EQ(scanner.Take(37).ending, NoteKeywords::Ending::kNotOpened);
      EXPECT_TRUE(scanner.Take(50).found.empty()) << "a note without a name is not read";
    }
  }
}

// Two folders whose notes have the same names are read at once, each by a scanner of its own in
// a thread of its own: each reads its own folder's notes, which neither is the current directory.
TEST_F(KeywordScannerTest, TwoFoldersAreReadAtOnceEachFromItsOwn) {
  const std::vector<std::string> folders = {"Een", "Twee"};
  constexpr int kNotes = 60;
  std::vector<dos::Folder> open(folders.size());
  std::vector<std::vector<dos::DiskPath>> paths(folders.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    for (int n = 0; n < kNotes; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "N%04d.VBK", n);
      dir.Write(folders[f] + "/" + name, NoteText(n + static_cast<int>(f) * 7 + 1));
    }
    ASSERT_TRUE(open[f].Open(dos::DiskPath::FromDisk(folders[f])));
    for (const dos::DirEntry& e : dos::FindFiles(open[f], "*.VBK", 0, dos::Look::kNamesOnly))
      paths[f].push_back(e.diskName);
    ASSERT_EQ(paths[f].size(), static_cast<size_t>(kNotes));
  }
  std::vector<std::vector<NoteKeywords>> read(folders.size());
  {
    std::vector<std::thread> readers;
    for (size_t f = 0; f < folders.size(); ++f) {
      readers.emplace_back([&, f] {
        std::vector<const dos::DiskPath*> order;
        for (const dos::DiskPath& p : paths[f]) order.push_back(&p);
        KeywordScanner scanner(order);
        for (size_t i = 0; i < order.size(); ++i) read[f].push_back(scanner.Take(i));
      });
    }
    for (std::thread& t : readers) t.join();
  }
  for (size_t f = 0; f < folders.size(); ++f) {
    SCOPED_TRACE(folders[f]);
    for (size_t i = 0; i < paths[f].size(); ++i) {
      NoteKeywords alone;
      ScanNote(dos::DiskPath::FromDisk(dir.path() + "/" + folders[f] + "/" + paths[f][i].Bytes()),
               alone);
      EXPECT_EQ(read[f][i].ending, NoteKeywords::Ending::kRead) << i;
      ExpectSame(read[f][i], alone, i);
    }
  }
}

TEST_F(KeywordScannerTest, TheIndexIsTheOneANoteByNoteReadingMakes) {
  // 150 notes hold more than the table's 3000 keywords: the reading stops at the same keyword,
  // with the one message, in both.
  for (int notes : {40, 150}) {
    SCOPED_TRACE(notes);
    TempDir folder;
    for (int n = 0; n < notes; ++n) {
      std::string text;
      for (int k = 0; k < 25; ++k) text += "~Woord " + std::to_string((n * 31 + k) % 97) + "~\r\n";
      char name[16];
      std::snprintf(name, sizeof name, "N%04d.VBK", n);
      folder.Write(name, text + NoteText(n));
    }
    KeywordTable alone;
    ReadResult byOne;
    int16_t read = 0;
    for (const dos::DirEntry& note : dos::FindFiles("*.VBK", 0)) {
      ReadResult r = ReadKeywords(alone, dos::Resolve(note.name.c_str()));
      byOne.Append(r);
      if (!r.ok) break;
      ++read;
    }
    ReadResult built = UpdateIndex(Index());
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(Index().fileCount, read);
    ASSERT_EQ(Index().keywordCount, alone.keywordCount);
    ASSERT_EQ(built.count, byOne.count);
    for (int m = 0; m < built.count; ++m) EXPECT_STREQ(built.messages[m], byOne.messages[m]);
    auto entries = [](const KeywordTable& t, bool capitalised) {
      std::vector<std::string> v;
      for (int i = 0; i < t.keywordCount; ++i) {
        std::string name = t.table[i].fileName.c_str();
        if (!capitalised)
          for (size_t c = 1; c < name.size(); ++c)
            if (name[c] >= 'A' && name[c] <= 'Z') name[c] = static_cast<char>(name[c] + 32);
        v.push_back(std::string(t.table[i].keyword.c_str()) + "~" + name + ":" +
                    std::to_string(t.table[i].line));
      }
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(entries(Index(), true), entries(alone, false));
    alone.Clear();
    Index().Clear();
  }
}

}  // namespace
