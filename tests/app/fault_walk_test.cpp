// Fault walks: every road of the program run again and again, with its 1st, 2nd, 3rd ...
// allocation failing (or its 1st, 2nd, 3rd ... write, flush, close or rename), until a run passes
// the fault point without reaching it. At every step the road must end with its own message (or
// its failure result), leak nothing, and leave every file whole: the old one or a complete new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/file_browser.h"
#include "access/printing.h"
#include "access/viewer.h"
#include "app/config.h"
#include "app/main_menu.h"
#include "app/program_rig.h"
#include "editor/edit_entry.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "support/recording_terminal.h"
#include "support/scoped_env.h"
#include "support/test_env.h"

namespace {

// Keys arrive only when a screen waits for one, so that a print transfer does not take the
// answer meant for the question after it.
struct Machine : ProgramRig<RecordingTerminal> {
  Machine() {
    terminal.keysOnlyAtReads = true;
    VideoStart(kit);
  }
  // The last screen that waited for a key, for failure messages.
  std::string LastRead() const { return terminal.reads.empty() ? "" : terminal.reads.back().text; }
};

const std::string kNoteA = "Eerste ~Wendlex~ regel\r\nTweede ~Budget~\r\n\tingesprongen\r\n";
const std::string kNoteB = "~Rooster~ van de week\r\n; commentaar\r\nslot ~Sleutel~\r\n";
const std::string kNoteC = "Zonder trefwoorden\r\n";
const std::string kConfig =
    ";Dit is een Configuratiebestand bij VINDBAK.EXE (01.01.95)\r\n0\r\nAlfa\r\nBeta\r\n"
    "Gamma\r\n";

void WriteNotes(TempDir& dir) {
  dir.Write("A.VBK", kNoteA);
  dir.Write("B.VBK", kNoteB);
  dir.Write("C.VBK", kNoteC);
}

// Makes the notes older than anything written afterwards, so that an index made from them is
// current.
void AgeNotes() {
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* n : {"A.VBK", "B.VBK", "C.VBK"}) std::filesystem::last_write_time(n, old);
}

// The keywords of the notes, as the table holds them when the whole index is there.
std::vector<std::string> TableOf(const KeywordTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.keywordCount; ++i)
    out.push_back(std::string(table.table[i].keyword.c_str()) + "@" +
                  table.table[i].fileName.c_str() + ":" + std::to_string(table.table[i].line));
  return out;
}
const std::vector<std::string> kFullTable = {"Budget@A.vbk:1", "Rooster@B.vbk:0", "Sleutel@B.vbk:1",
                                             "Wendlex@A.vbk:0"};

// After any outcome, a fresh entry into the directory must give the whole index: what a fault
// left on disk is never taken for current.
void ExpectNextEntryWhole(const std::string& step) {
  Machine again;
  EXPECT_EQ(ShownResult(again.kit, UpdateIndex(again.table())), 1) << step;
  EXPECT_EQ(TableOf(again.table()), kFullTable) << step;
  again.table().Clear();
}

enum class Fault { kMemory, kWrite };

struct Road {
  const char* name;
  // What a failure may show; none where the road reports a failure by its result alone.
  std::vector<std::string> messages;
  std::function<void(TempDir&)> prepare;  // the files before the road
  std::function<bool(Machine&)> run;      // true when the road says it completed
  // Checks the outcome of one step; faulted tells whether the fault was reached.
  std::function<void(TempDir&, Machine&, bool completed, const std::string& step)> check;
};

// Walks the road through every fault point; the number of points reached.
long Walk(const Road& road, Fault fault, int errnoValue = ENOSPC) {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  long n = 1;
  for (;; ++n) {
    int failuresBefore = result->total_part_count();
    std::string step = std::string(road.name) + ", fault " + std::to_string(n);
    TempDir dir;
    road.prepare(dir);
    long live = heap::LiveAllocations();
    bool completed = false, reached = false;
    {
      auto m = std::make_unique<Machine>();
      long before = fault == Fault::kMemory ? heap::AllocationCount() : dos::WriteOperationCount();
      if (fault == Fault::kMemory) {
        heap::FailNth(n);
      } else {
        dos::FailNthWrite(n, errnoValue);
      }
      try {
        completed = road.run(*m);
      } catch (const std::exception& e) {
        // The headless terminal's way of saying that a screen never ended.
        ADD_FAILURE() << step << ": " << e.what() << "; the screen:\n" << m->LastRead();
      }
      long after = fault == Fault::kMemory ? heap::AllocationCount() : dos::WriteOperationCount();
      heap::FailNth(0);
      dos::FailNthWrite(0, 0);
      reached = after - before >= n;
      if (reached && !completed && !road.messages.empty()) {
        bool told = false;
        for (const std::string& text : road.messages) told = told || m->terminal.Shows(text);
        EXPECT_TRUE(told) << step << ": no message; the screens:\n" << m->LastRead();
      }
      if (!reached) {
        EXPECT_TRUE(completed) << step << ": the road failed without a fault";
      }
      road.check(dir, *m, completed, step);
      m->table().Clear();
    }
    EXPECT_EQ(heap::LiveAllocations(), live) << step << ": leaked";
    if (!reached || result->total_part_count() > failuresBefore) break;
    if (n > 2000) {
      ADD_FAILURE() << road.name << ": the walk does not end";
      break;
    }
  }
  return n - 1;
}

// ---- the roads ----

Road IndexBuild() {
  return {"index build",
          {"Geheugenprobleeem!", "Geheugenprobleem!", "VINDBAK.DAT is niet te openen!"},
          WriteNotes,
          [](Machine& m) {
            return ShownResult(m.kit, UpdateIndex(m.table())) == 1 &&
                   TableOf(m.table()) == kFullTable;
          },
          [](TempDir&, Machine&, bool, const std::string& step) { ExpectNextEntryWhole(step); }};
}

// The index as the program wrote it, made without faults.
std::string MadeIndex(TempDir& dir) {
  WriteNotes(dir);
  AgeNotes();
  Machine m;
  EXPECT_EQ(ShownResult(m.kit, UpdateIndex(m.table())), 1);
  m.table().Clear();
  return dir.Read("VINDBAK.DAT");
}

Road IndexLoad() {
  return {"index load",
          {"Geheugenprobleem!"},
          [](TempDir& dir) { MadeIndex(dir); },
          [](Machine& m) {
            return ShownResult(m.kit, UpdateIndex(m.table())) == 1 &&
                   TableOf(m.table()) == kFullTable;
          },
          [](TempDir& dir, Machine&, bool, const std::string& step) {
            TempDir reference;
            EXPECT_EQ(dir.Read("VINDBAK.DAT"), MadeIndex(reference)) << step;
            std::filesystem::current_path(dir.path());
            ExpectNextEntryWhole(step);
          }};
}

Road Viewer() {
  return {"viewer",
          {"Te weinig geheugen voor List"},
          WriteNotes,
          [](Machine& m) {
            m.terminal.PushKeys({key::kDown, key::kEnd, key::kEscape});
            return ViewTextFile(m.kit, m.config().printerType, dos::Resolve("A.VBK"), 1) == 1;
          },
          [](TempDir& dir, Machine&, bool, const std::string& step) {
            EXPECT_EQ(dir.Read("A.VBK"), kNoteA) << step;
          }};
}

// Without memory for the list the result is 0 and nothing is shown; the loop around it tells.
Road FileList() {
  return {"file list",
          {},
          WriteNotes,
          [](Machine& m) {
            m.terminal.PushKeys({key::kDown, key::kEscape});
            char path[kPathBufferSize] = {};
            return BrowseFiles(m.kit, dos::Folder(), -1, -1, 15, " 3 vindbakbestanden ", "*.VBK",
                               path) == key::kEscape;
          },
          [](TempDir&, Machine&, bool, const std::string&) {}};
}

// The file list's F5: a new line typed, a line split, joined and removed, saved with F10.
// The editor reports a lack of memory by its result 0 alone; a save that fails, with its message.
Road EditorLoadAndEdit(Fault fault) {
  return {
      "editor",
      fault == Fault::kMemory ? std::vector<std::string>{}
                              : std::vector<std::string>{"Bestand A.VBK is niet te bewaren!"},
      WriteNotes,
      [](Machine& m) {
        m.terminal.PushText("Nieuw");
        m.terminal.PushKeys({key::kEnter, key::kDown, key::kEnd, key::kBackspace, key::kBackspace,
                             key::kDown, key::kCtrlY, key::kHome, key::kBackspace, key::kF10});
        return EditTextFile(m.kit, 1, 1, 78, 22, 30000, dos::Resolve("A.VBK"), "A.VBK", 4,
                            nullptr) == key::kF10;
      },
      [](TempDir& dir, Machine&, bool completed, const std::string& step) {
        std::string now = dir.Read("A.VBK");
        if (!completed) {
          EXPECT_EQ(now, kNoteA) << step;
        } else {
          // A split or join refused for want of memory moves where the later keys act, so
          // only this much is sure: what was typed is there, and the file was written whole.
          EXPECT_NE(now.find("Nieuw"), std::string::npos) << step << now;
          EXPECT_NE(now.find("Eerste ~Wendlex~ regel"), std::string::npos) << step << now;
          EXPECT_TRUE(now.size() >= 2 && now.substr(now.size() - 2) == "\r\n") << step;
        }
      }};
}

Road Configuration() {
  return {"configuration",
          {"Geheugenprobleem!", "VINDBAK.CFG is niet te maken!"},
          [](TempDir& dir) { dir.Write("VINDBAK.CFG", kConfig); },
          [](Machine& m) {
            ShownResult(m.kit, ReadConfig(m.config(), m.clock));
            bool read = m.config().subdirCount == 3 && m.config().printerType == 0;
            // Deskjet chosen: the file is written again.
            m.terminal.PushKeys({key::kDown, key::kEnter, key::kEscape});
            ConfigMenu(m.kit, m.config());
            return read && m.config().printerType == 1 &&
                   !m.terminal.Shows("VINDBAK.CFG is niet te maken!");
          },
          [](TempDir& dir, Machine& m, bool, const std::string& step) {
            std::string now = dir.Read("VINDBAK.CFG");
            if (now != kConfig) {
              EXPECT_EQ(now.substr(now.find("\r\n")), "\r\n1\r\nAlfa\r\nBeta\r\nGamma\r\n") << step;
            }
            for (HeapString& s : m.config().subdirNames) s.Reset();
          }};
}

Road DefaultConfiguration() {
  return {"default configuration",
          {"Geheugenprobleem!", "VINDBAK.CFG is niet te maken!"},
          [](TempDir&) {},
          [](Machine& m) {
            ShownResult(m.kit, ReadConfig(m.config(), m.clock));
            return m.config().subdirCount == 5 && !m.terminal.Shows("niet te maken");
          },
          [](TempDir& dir, Machine& m, bool, const std::string& step) {
            if (dir.Exists("VINDBAK.CFG")) {
              std::string now = dir.Read("VINDBAK.CFG");
              EXPECT_NE(now.find("Diversen"), std::string::npos) << step << now;
            }
            for (HeapString& s : m.config().subdirNames) s.Reset();
          }};
}

Road StartAndMainMenu() {
  return {"start-up and main menu",
          {"Geheugenprobleem!", "VINDBAK.CFG is niet te maken!"},
          [](TempDir& dir) { dir.Write("VINDBAK.CFG", kConfig); },
          [](Machine& m) {
            m.terminal.PushKeys({key::kDown, key::kEscape});
            int status = RunVindbak(m.kit, 2);
            return status == 0 && !m.terminal.Shows("Geheugenprobleem!");
          },
          [](TempDir& dir, Machine&, bool, const std::string& step) {
            EXPECT_EQ(dir.Read("VINDBAK.CFG"), kConfig) << step;
          }};
}

// F7 in the viewer: the print file is written and copied to the port; "Wis?" answered "j". The
// walks that take it keep VINDBAK_LPT1 as they found it.
Road Printing() {
  return {"printing",
          {"Printer is niet gereed...", "Printbestand A.PRN is niet te maken!",
           "Printbestand A.PRN is niet te schrijven!", "Te weinig geheugen voor List"},
          [](TempDir& dir) {
            WriteNotes(dir);
            dir.Write("lpt1.out", "");
            setenv("VINDBAK_LPT1", (dir.path() + "/lpt1.out").c_str(), 1);
          },
          [](Machine& m) {
            m.terminal.PushKeys({key::kF7});
            m.terminal.PushText("j");
            ViewTextFile(m.kit, m.config().printerType, dos::Resolve("A.VBK"), 0);
            return !m.terminal.Shows("niet gereed") && !m.terminal.Shows("Printbestand") &&
                   !m.terminal.Shows("geheugen");
          },
          [](TempDir& dir, Machine&, bool completed, const std::string& step) {
            EXPECT_EQ(dir.Read("A.VBK"), kNoteA) << step;
            std::string printed = dir.Read("lpt1.out");
            if (completed) {
              EXPECT_NE(printed.find("Wendlex"), std::string::npos) << step;
              EXPECT_NE(printed.find("ingesprongen\r\n"), std::string::npos) << step;
              EXPECT_FALSE(dir.Exists("A.PRN")) << step << ": asked to delete it";
            }
            // A print file left behind is a whole one.
            if (dir.Exists("A.PRN")) {
              std::string prn = dir.Read("A.PRN");
              EXPECT_NE(prn.find("ingesprongen\r\n"), std::string::npos) << step;
            }
          }};
}

// ---- the walks ----

TEST(MemoryFaultWalk, EveryRoadEndsWithItsMessageLeaksNothingAndKeepsTheFiles) {
  ScopedEnv port{"VINDBAK_LPT1"};
  struct Count {
    const char* road;
    long reached;
  };
  std::vector<Count> counts;
  for (const Road& road :
       {IndexBuild(), IndexLoad(), Viewer(), FileList(), EditorLoadAndEdit(Fault::kMemory),
        Configuration(), DefaultConfiguration(), StartAndMainMenu(), Printing()}) {
    long reached = Walk(road, Fault::kMemory);
    EXPECT_GT(reached, 0) << road.name << ": no allocation reached";
    counts.push_back({road.name, reached});
  }
  long total = 0;
  for (const Count& c : counts) {
    std::printf("  %-24s %4ld allocation sites\n", c.road, c.reached);
    total += c.reached;
  }
  std::printf("  %-24s %4ld allocation sites\n", "all roads", total);
}

TEST(WriteFaultWalk, EveryWriterReportsTheFailureAndLeavesNoHalfFile) {
  ScopedEnv port{"VINDBAK_LPT1"};
  long total = 0;
  for (int errnoValue : {ENOSPC, EIO}) {
    for (const Road& road : {IndexBuild(), EditorLoadAndEdit(Fault::kWrite), Configuration(),
                             DefaultConfiguration(), Printing()}) {
      long reached = Walk(road, Fault::kWrite, errnoValue);
      EXPECT_GT(reached, 0) << road.name << ": no write reached";
      std::printf("  %-24s %-6s %4ld write sites\n", road.name,
                  errnoValue == ENOSPC ? "ENOSPC" : "EIO", reached);
      total += reached;
    }
  }
  std::printf("  %-24s %-6s %4ld write sites\n", "all writers", "", total);
}

}  // namespace

namespace {

// The configuration menu after names were cut short by a lack of memory must not write those few
// names (or the defaults) over the user's file.
TEST(ConfigMenuFault, NamesCutShortByMemoryLeaveTheFileAsItWas) {
  for (long n : {1L, 2L, 3L}) {
    TempDir dir;
    dir.Write("VINDBAK.CFG", kConfig);
    Machine m;
    m.terminal.PushKeys({key::kDown, key::kEnter, key::kEscape});
    heap::FailNth(n);  // the nth name
    ConfigMenu(m.kit, m.config());
    heap::FailNth(0);
    EXPECT_TRUE(m.terminal.Shows("Geheugenprobleem!")) << n;
    EXPECT_EQ(dir.Read("VINDBAK.CFG"), kConfig) << n;
    for (HeapString& s : m.config().subdirNames) s.Reset();
  }
}

}  // namespace

namespace {

// A real full device as the printer: every write fails with ENOSPC.
TEST(RealWriteFault, PrintingToAFullDeviceSaysThePrinterIsNotReadyAndKeepsThePrintFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  ScopedEnv port{"VINDBAK_LPT1"};
  TempDir dir;
  WriteNotes(dir);
  port.Set("/dev/full");
  Machine m;
  m.terminal.PushKeys({key::kF7});
  ViewTextFile(m.kit, m.config().printerType, dos::Resolve("A.VBK"), 0);
  EXPECT_TRUE(m.terminal.Shows("Printer is niet gereed...")) << m.LastRead();
  EXPECT_FALSE(m.terminal.Shows("Wis?"));
  EXPECT_NE(dir.Read("A.PRN").find("ingesprongen\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("A.VBK"), kNoteA);
}

}  // namespace
