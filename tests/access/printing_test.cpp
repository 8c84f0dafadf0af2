#include "access/printing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "index/screen_rig.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "support/recording_terminal.h"
#include "support/scoped_env.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

const std::string kDeskjetHeader = "\x1B&l0O\x1B&l1L\x1B&k6W\x1B(10U\x1B(s0u0p5h12v0s3b3t2Q";
const std::string kDeskjetBody =
    "\x1B&l0O\x1B&l1L\x1B&k6W\x1B(10U\x1B(s0u0p10h12v0s0b3t2Q"
    "\x1B&a7L";
const std::string kDeskjetOn = "\x1B&l0O\x1B(10U\x1B(s0u0p10h12v0s3b3t2Q";
const std::string kDeskjetOff = "\x1B&l0O\x1B(10U\x1B(s0u0p10h12v0s0b3t2Q";

// The print file as it must be: body is the text as printed, with '{' and '}' where the
// keyword codes stand and CR LF line ends. The fake clock's date is 3 February 1995.
std::string ExpectedPrintFile(int printerType, const std::string& printName,
                              const std::string& body) {
  bool epson = printerType == 0;
  std::string out = epson ? "\x0E" : kDeskjetHeader;
  out += "   " + printName + "   3 februari 1995\r\n\r\n";
  out += epson ? "\x14" : kDeskjetBody;
  for (char c : body) {
    if (c == '{')
      out += epson ? "\x1BG" : kDeskjetOn;
    else if (c == '}')
      out += epson ? "\x1BH" : kDeskjetOff;
    else
      out += c;
  }
  out += '\x0C';
  return out;
}

// The other end of a FIFO, read by a thread until the writer closes it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] {
      char buf[4096];
      bool writerSeen = false;
      for (int idle = 0; idle < 500;) {  // gives up after 10 s without a writer or data
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) {
          ++idle;
          continue;
        }
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
          data_.append(buf, static_cast<size_t>(n));
          writerSeen = true;
          idle = 0;
        } else if (n == 0 && writerSeen) {
          break;  // the writer has closed
        } else {
          ++idle;
        }
      }
    });
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Finish() {
    if (thread_.joinable()) thread_.join();
    return data_;
  }

 private:
  int fd_;
  std::thread thread_;
  std::string data_;
};

class PrintingTest : public ::testing::Test, public ScreenRig<RecordingTerminal> {
 protected:
  void SetUp() override {
    oldPipe_ = signal(SIGPIPE, SIG_IGN);  // as the program does
    // A printer that writes to a file: the file must be there, as a missing one is not ready.
    dir.Write("lpt1.out", "");
    UsePort(dir.path() + "/lpt1.out");
    VideoStart(kit);
  }
  void TearDown() override {
    heap::FailNth(0);
    dos::FailNthWrite(0, 0);
    signal(SIGPIPE, oldPipe_);
  }

  void UsePort(const std::string& path) { lpt.Set(path); }
  std::string Printed() const { return dir.Read("lpt1.out"); }

  TempDir dir;
  ScopedEnv lpt{"VINDBAK_LPT1"};

 private:
  sighandler_t oldPipe_ = SIG_DFL;
};

// ---- the print file ----

TEST_F(PrintingTest, PrintFileHoldsTheCodesHeaderAndText) {
  struct Case {
    const char* what;
    const char* textName;
    std::string text;
    const char* printName;
    std::string body;
  } cases[] = {
      {"empty text", "Leeg.vbk", "", "Leeg.PRN", ""},
      {"unpaired last tilde", "Open.vbk", "a ~b~ c ~d\r\ne\r\n", "Open.PRN", "a {b} c {d\r\ne\r\n"},
      {"keyword across a line end", "Regel.vbk", "x ~ab\r\ncd~ y\r\n", "Regel.PRN",
       "x {ab\r\ncd} y\r\n"},
      {"byte 0xFF", "Ff.vbk",
       "a\xFF"
       "b\r\n\xFF\r\nc",
       "Ff.PRN",
       "a\xFF"
       "b\r\n\xFF\r\nc"},
      {"name without a point", "Notitie", "tekst\r\n", "Notitie.PRN", "tekst\r\n"},
      {"';' line, bare LF, 0x1A", "Punt.komma.vbk",
       "; ~verborgen~\r\nzicht\nbaar\x1A"
       "daarna",
       "Punt.komma.PRN", "; {verborgen}\r\nzicht\r\nbaar"},
      // A UTF-8 note is printed in code page 437; what the printer cannot show is the stand-in:
      // characters CP437 lacks, and glyphs whose bytes a printer takes for commands.
      {"UTF-8 note", "Recept.vbk",
       "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e \xE2\x82\xAC 5 \xE2\x80\x94 ~Ingredi\xC3\xABnten~\r\n"
       "\xC2\xA7 \xE2\x86\x90\tnb\x0C\r\n",
       "Recept.PRN",
       "cr\x8Ame br\x96l\x82"
       "e \xFE 5 \xFE {Ingredi\x89nten}\r\n\xFE \xFE\tnb\x0C\r\n"},
  };
  for (int type : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", printer type " + std::to_string(type));
      printerType = static_cast<int16_t>(type);
      dir.Write(c.textName, c.text);
      dir.Write("lpt1.out", "");
      // One block goes to the port: the key waiting then is read and dropped; Enter keeps "Nee".
      terminal.PushKeys({key::kSpace, key::kEnter});
      PrintTextFile(kit, printerType, dos::Resolve(c.textName));
      std::string expected = ExpectedPrintFile(type, c.printName, c.body);
      EXPECT_EQ(dir.Read(c.printName), expected);
      EXPECT_EQ(Printed(), expected + "\x0C");
      EXPECT_EQ(terminal.PendingKeys(), 0u);
      EXPECT_EQ(dir.Read(c.textName), c.text);
    }
  }
  EXPECT_EQ(terminal.exhaustedReads, 0);
}

TEST_F(PrintingTest, AnOldPrintFileIsReplaced) {
  dir.Write("Notitie.vbk", "nieuw\r\n");
  dir.Write("Notitie.PRN", std::string(5000, 'x'));
  terminal.PushKeys({key::kSpace, key::kEnter});
  PrintTextFile(kit, printerType, dos::Resolve("Notitie.vbk"));
  EXPECT_EQ(dir.Read("Notitie.PRN"), ExpectedPrintFile(1, "Notitie.PRN", "nieuw\r\n"));
}

TEST_F(PrintingTest, ANoteOfAnotherFolderGetsItsPrintFileBesideIt) {
  // As the search of every folder opens a note: its path from the folder above.
  struct Case {
    const char* what;
    std::vector<const char*> notes;  // the first is printed
    const char* printName;
  } cases[] = {
      {"a note of its own", {"Map/NOTITIE.VBK"}, "Map/Notitie.PRN"},
      {"a note with a twin", {"Map/NOTITIE.VBK", "Map/notitie.vbk"}, "Map/NOTITIE.PRN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* n : c.notes) dir.Write(n, "tekst\r\n");
    terminal.PushKeys({key::kSpace, key::kEnter});  // Enter keeps "Nee": the print file stays
    PrintTextFile(kit, printerType, dos::Resolve(c.notes[0]));
    const std::string shortName = std::filesystem::path(c.printName).filename().string();
    EXPECT_EQ(dir.Read(c.printName), ExpectedPrintFile(1, shortName.c_str(), "tekst\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + shortName));
    for (const char* n : c.notes) std::filesystem::remove(dir.path() + "/" + n);
    std::filesystem::remove(dir.path() + "/" + c.printName);
  }
}

TEST_F(PrintingTest, WhatStandsUnderThePrintFileNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> arrange;
    const char* untouched;  // a file that must keep its bytes ("" for none besides the note)
  } cases[] = {
      {"a symbolic link to a file elsewhere",
       [](TempDir& d) {
         d.Write("elders/BUITEN.TXT", "buiten\r\n");
         ASSERT_EQ(symlink("elders/BUITEN.TXT", "Notitie.PRN"), 0);
       },
       "elders/BUITEN.TXT"},
      {"a symbolic link to the note",
       [](TempDir&) { ASSERT_EQ(symlink("Notitie.vbk", "Notitie.PRN"), 0); }, ""},
      {"a hard link to the note",
       [](TempDir&) { ASSERT_EQ(link("Notitie.vbk", "Notitie.PRN"), 0); }, ""},
      {"a hard link to another file",
       [](TempDir& d) {
         d.Write("ANDER.TXT", "ander\r\n");
         ASSERT_EQ(link("ANDER.TXT", "Notitie.PRN"), 0);
       },
       "ANDER.TXT"},
      {"a dangling symbolic link",
       [](TempDir&) { ASSERT_EQ(symlink("nergens/WEG.TXT", "Notitie.PRN"), 0); }, ""},
  };
  printerType = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    d.Write("lpt1.out", "");
    UsePort(d.path() + "/lpt1.out");
    const std::string note = "tekst met ~trefwoord~\r\n";
    d.Write("Notitie.vbk", note);
    c.arrange(d);
    std::string before = *c.untouched ? d.Read(c.untouched) : "";
    terminal.PushKeys({key::kSpace, key::kEnter});
    PrintTextFile(kit, printerType, dos::Resolve("Notitie.vbk"));
    EXPECT_EQ(d.Read("Notitie.vbk"), note);
    if (*c.untouched) {
      EXPECT_EQ(d.Read(c.untouched), before);
    }
    struct stat st {};
    ASSERT_EQ(lstat("Notitie.PRN", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(d.Read("Notitie.PRN"),
              ExpectedPrintFile(1, "Notitie.PRN", "tekst met {trefwoord}\r\n"));
    EXPECT_FALSE(d.Exists("nergens"));
    EXPECT_EQ(d.Read("lpt1.out"), d.Read("Notitie.PRN") + "\x0C");
  }
  // A directory of that name is not put aside: nothing is printed.
  dir.Write("Notitie.vbk", "tekst\r\n");
  ASSERT_EQ(mkdir("Notitie.PRN", 0700), 0);
  PrintTextFile(kit, printerType, dos::Resolve("Notitie.vbk"));
  EXPECT_TRUE(terminal.Shows("Printbestand NOTITIE.PRN is niet te maken!"));
  EXPECT_EQ(Printed(), "");
}

// DUP.VBK and dup.VBK are two notes: each gets a print file under the name made from its own,
// whichever is printed first, and the header, the port's caption, the question's delete and the
// messages all take the file written.
TEST_F(PrintingTest, TwinNotesEachGetAPrintFileOfTheirOwn) {
  struct Note {
    const char* name;
    const char* text;
    const char* printName;
    const char* body;
  };
  const Note upper{"DUP.VBK", "GROOT\r\n", "DUP.PRN", "GROOT\r\n"};
  const Note lower{"dup.VBK", "klein ~woord~\r\n", "dup.PRN", "klein {woord}\r\n"};
  struct Case {
    const char* what;
    const Note& first;
    const Note& second;
  } cases[] = {{"capitals first", upper, lower}, {"small letters first", lower, upper}};
  printerType = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    d.Write("lpt1.out", "");
    UsePort(d.path() + "/lpt1.out");
    d.Write(upper.name, upper.text);
    d.Write(lower.name, lower.text);
    std::string sent;
    for (const Note* n : {&c.first, &c.second}) {
      terminal.frames.clear();
      terminal.PushKeys({key::kSpace, key::kEnter});  // "Nee": the print file stays
      PrintTextFile(kit, printerType, dos::Resolve(n->name));
      sent += ExpectedPrintFile(1, n->printName, n->body) + "\x0C";
      EXPECT_TRUE(terminal.Shows(std::string(n->printName) + " \xCD\xCD\x10 LPT1"));
    }
    for (const Note* n : {&upper, &lower}) {
      EXPECT_EQ(d.Read(n->printName), ExpectedPrintFile(1, n->printName, n->body));
      EXPECT_EQ(d.Read(n->name), n->text);
    }
    EXPECT_EQ(d.Read("lpt1.out"), sent);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path())) names.insert(e.path().filename());
    EXPECT_EQ(names,
              (std::set<std::string>{"DUP.PRN", "DUP.VBK", "dup.PRN", "dup.VBK", "lpt1.out"}));

    // "Ja" deletes the print file just made, not its twin's.
    terminal.PushKeys({key::kSpace, key::ForCharacter('j')});
    PrintTextFile(kit, printerType, dos::Resolve(c.second.name));
    EXPECT_FALSE(d.Exists(c.second.printName));
    EXPECT_EQ(d.Read(c.first.printName), ExpectedPrintFile(1, c.first.printName, c.first.body));

    // A print file that cannot be written is named as it is, and the twin's stays as it was.
    dos::FailNthWrite(1, ENOSPC);
    PrintTextFile(kit, printerType, dos::Resolve(c.second.name));
    dos::FailNthWrite(0, 0);
    EXPECT_TRUE(terminal.Shows("Printbestand " + std::string(c.second.printName) +
                               " is niet te schrijven!"));
    EXPECT_FALSE(d.Exists(c.second.printName));
    EXPECT_EQ(d.Read(c.first.printName), ExpectedPrintFile(1, c.first.printName, c.first.body));
  }
  EXPECT_EQ(terminal.PendingKeys(), 0u);
  EXPECT_EQ(terminal.exhaustedReads, 0);
}

// Without a twin, as on DOS: the print file of the note's name in another case is the one
// replaced, and no second one is made beside it.
TEST_F(PrintingTest, APrintFileOfAnotherCaseIsReplacedWhereTheNoteHasNoTwin) {
  struct Case {
    const char* note;      // on disk
    const char* textName;  // as the viewer hands it on
    const char* oldPrint;  // the print file found, on disk
  } cases[] = {{"note.vbk", "Note.vbk", "NOTE.PRN"},
               {"NOTE.VBK", "Note.vbk", "note.prn"},
               {"Note.vbk", "Note.vbk", "NOTE.PRN"}};
  printerType = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir d;
    d.Write("lpt1.out", "");
    UsePort(d.path() + "/lpt1.out");
    d.Write(c.note, "nieuw\r\n");
    d.Write(c.oldPrint, "oud\r\n");
    terminal.PushKeys({key::kSpace, key::kEnter});
    PrintTextFile(kit, printerType, dos::Resolve(c.textName));
    EXPECT_EQ(d.Read(c.oldPrint), ExpectedPrintFile(1, "Note.PRN", "nieuw\r\n"));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path())) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{c.note, c.oldPrint, "lpt1.out"}));
  }
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

TEST_F(PrintingTest, AFifoPortReceivesThePrintFileAndOneMoreFormFeed) {
  std::string fifo = dir.path() + "/spooler";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  UsePort(fifo);
  std::string text, body;
  for (int i = 0; i < 300; ++i) {
    text += "regel " + std::to_string(i) + " met ~trefwoord~\r\n";
    body += "regel " + std::to_string(i) + " met {trefwoord}\r\n";
  }
  dir.Write("Lang.vbk", text);
  const std::string expected = ExpectedPrintFile(1, "Lang.PRN", body);
  ASSERT_GT(expected.size(), 10240u);  // more than one file buffer
  FifoReader reader(fifo);
  // A key after each block is read and dropped; then Enter answers "Nee".
  for (size_t sent = 0; sent < expected.size(); sent += 1024) terminal.PushKey(key::kSpace);
  terminal.PushKey(key::kEnter);
  PrintTextFile(kit, printerType, dos::Resolve("Lang.vbk"));
  EXPECT_EQ(dir.Read("Lang.PRN"), expected);
  EXPECT_EQ(reader.Finish(), expected + "\x0C");
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

// ---- failures before anything is sent ----

TEST_F(PrintingTest, APrintFileThatCannotBeMadeOrWrittenStopsPrinting) {
  struct Case {
    const char* what;
    const char* textName;
    std::function<void()> arrange;
    const char* message;
    const char* absent;  // a print file that must not be left behind, or ""
  } cases[] = {
      {"text missing", "Weg.vbk", [] {}, "Bestand WEG.VBK is niet te openen!", "Weg.PRN"},
      {"print file name taken by a directory", "Notitie.vbk",
       [this] { mkdir((dir.path() + "/Notitie.PRN").c_str(), 0700); },
       "Printbestand NOTITIE.PRN is niet te maken!", ""},
      {"text named like its print file", "Oud.PRN", [] {}, "Printbestand OUD.PRN is niet te maken!",
       ""},
      {"disk full", "Vol.vbk", [] { dos::FailNthWrite(1, ENOSPC); },
       "Printbestand VOL.PRN is niet te schrijven!", "Vol.PRN"},
      {"a later write error", "Laat.vbk", [] { dos::FailNthWrite(2, EIO); },
       "Printbestand LAAT.PRN is niet te schrijven!", "Laat.PRN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.frames.clear();
    const std::string text = std::string(3000, 'a') + "\r\n";
    if (std::string(c.textName) != "Weg.vbk") dir.Write(c.textName, text);
    c.arrange();
    PrintTextFile(kit, printerType, dos::Resolve(c.textName));
    dos::FailNthWrite(0, 0);
    EXPECT_TRUE(terminal.Shows(c.message));
    EXPECT_EQ(Printed(), "") << "something was sent";
    if (*c.absent) {
      EXPECT_FALSE(dir.Exists(c.absent));
    }
    if (std::string(c.textName) != "Weg.vbk") {
      EXPECT_EQ(dir.Read(c.textName), text);
    }
  }
  EXPECT_FALSE(terminal.Shows("Wis?"));
  EXPECT_EQ(terminal.exhaustedReads, 0);
}

// ---- the transfer ----

TEST_F(PrintingTest, PortsThatAreNotReadyKeepThePrintFileAndAskNothing) {
  std::string fifo = dir.path() + "/nobody-reads";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string ports[] = {fifo, dir.path() + "/no-such-dir/lpt1"};
  for (const std::string& port : ports) {
    SCOPED_TRACE(port);
    terminal.frames.clear();
    dos::Delete(dos::Resolve("Notitie.PRN"));
    UsePort(port);
    dir.Write("Notitie.vbk", "tekst\r\n");
    PrintTextFile(kit, printerType, dos::Resolve("Notitie.vbk"));
    EXPECT_TRUE(terminal.Shows("Printer is niet gereed..."));
    EXPECT_FALSE(terminal.Shows("Wis?"));
    EXPECT_EQ(dir.Read("Notitie.PRN"), ExpectedPrintFile(1, "Notitie.PRN", "tekst\r\n"));
  }
  EXPECT_EQ(terminal.exhaustedReads, 0);
}

TEST_F(PrintingTest, EscapeStopsAtABlockAndTheFormFeedStillFollows) {
  printerType = 0;
  std::string text;
  for (int i = 0; i < 600; ++i) text += "regel " + std::to_string(i) + "\r\n";
  dir.Write("Stop.vbk", text);
  const std::string expected = ExpectedPrintFile(0, "Stop.PRN", text);
  ASSERT_GT(expected.size(), 3u * 1024);
  // After the first block a key is dropped, after the second Escape stops; then "Wis?" with J.
  terminal.PushKeys({key::kSpace, key::kEscape, key::ForCharacter('j')});
  PrintTextFile(kit, printerType, dos::Resolve("Stop.vbk"));
  // The codes that end a keyword come before the form feed, so that the next job is not bold.
  EXPECT_EQ(Printed(), expected.substr(0, 2048) + "\x1BH\x0C");
  EXPECT_FALSE(dir.Exists("Stop.PRN")) << "the question was not asked after Escape";
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

// A stop in a keyword, with the block boundary anywhere in or around its codes: the printer gets
// the code the block cut whole (never half of one followed by another), then the codes that end
// the keyword. The Deskjet's keyword-on is three codes: "\e&l0O", "\e(10U", "\e(s0u0p...2Q".
TEST_F(PrintingTest, AStoppedJobEndsWithWholeCodesAndTheKeywordEnded) {
  struct Case {
    int printerType;
    int cut;    // where the first block ends, counted from the start of the keyword-on codes
    int extra;  // the bytes after the block that finish the cut code
  } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, 0},   {1, 0, 0},  {1, 1, 4},
      {1, 5, 0}, {1, 7, 3}, {1, 17, 14}, {1, 31, 0}, {1, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.printerType) + " cut " + std::to_string(c.cut));
    const std::string on = c.printerType == 0 ? "\x1BG" : kDeskjetOn;
    const std::string off = c.printerType == 0 ? "\x1BH" : kDeskjetOff;
    const size_t header = ExpectedPrintFile(c.printerType, "Stop.PRN", "").size() - 1;
    const std::string before(1024 - header - c.cut, 'x'), after(3000, 'y');
    dir.Write("Stop.vbk", before + "~woord~" + after);
    dir.Write("lpt1.out", "");
    const std::string expected =
        ExpectedPrintFile(c.printerType, "Stop.PRN", before + "{woord}" + after);
    ASSERT_EQ(expected.find(on), 1024u - c.cut);
    terminal.PushKeys({key::kEscape, key::ForCharacter('j')});
    printerType = c.printerType;
    PrintTextFile(kit, printerType, dos::Resolve("Stop.vbk"));
    EXPECT_EQ(Printed(), expected.substr(0, 1024 + c.extra) + off + "\x0C");
  }
}

TEST_F(PrintingTest, ProgressWindowShowsEachBlockAndGoesAway) {
  std::string job(2500, '\0');
  for (size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i * 13);
  dir.Write("job.prn", job);
  for (int x = 0; x < 80; ++x) kit.screen.Put(x, 12, 'z', 0x1F);
  const std::vector<Cell> before = kit.screen.Cells();

  // How much the port had at each present.
  std::vector<size_t> sentAtPresent;
  terminal.onPresent = [&] { sentAtPresent.push_back(Printed().size()); };
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("job.prn"), "LPT1", nullptr,
                             kFlagFormFeed | kFlagProgress),
            1);
  terminal.onPresent = nullptr;
  EXPECT_EQ(Printed(), job + "\x0C");
  EXPECT_TRUE(kit.screen.Cells() == before) << "the window is still there";

  // The window with an empty bar before anything is written (a port that takes nothing keeps
  // the first write waiting), then one present per block, each with the bar so far.
  ASSERT_EQ(terminal.frames.size(), 4u);
  EXPECT_EQ(sentAtPresent, (std::vector<size_t>{0, 1024, 2048, 2500}));
  const int filled[] = {0, 23, 47, 58};
  const char* percent[] = {"  0%", " 40%", " 81%", "100%"};
  const std::string caption = "job.prn \xCD\xCD\x10 LPT1";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("present " + std::to_string(i + 1));
    const Screen& s = terminal.frames[i].cells;
    std::string row = RowText(s, 12);
    EXPECT_EQ(row.substr(9, 58),
              std::string(filled[i], '\xDB') + std::string(58 - filled[i], '\xB0'));
    EXPECT_EQ(row.substr(68, 4), percent[i]);
    EXPECT_NE(row[8], '\xB0');
    EXPECT_NE(row[67], '\xB0');
    EXPECT_EQ(s.At(9, 12).attr, kit.settings.messageTitleColour);
    EXPECT_EQ(s.At(68, 12).attr, kit.settings.messageTitleColour);
    std::string captionRow = RowText(s, 10);
    size_t at = captionRow.find(caption);
    ASSERT_NE(at, std::string::npos) << captionRow;
    EXPECT_EQ(at, (80 - caption.size()) / 2);
    EXPECT_EQ(s.At(static_cast<int>(at), 10).attr, kit.settings.windowTextColour);
  }
}

TEST_F(PrintingTest, ALongNameInTheCaptionStaysInsideTheWindow) {
  const std::string name =
      "Verslag van de vergadering van het bestuur over de begroting en de plannen 2024-03-12.PRN";
  dir.Write(name, std::string(100, 'p'));
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve(name.c_str()), "LPT1", nullptr, kFlagProgress), 1);
  ASSERT_FALSE(terminal.frames.empty());
  const Screen& s = terminal.frames[0].cells;
  // The frame stands whole at columns 3 and 74, and the caption between them shows the name's
  // start and its end.
  EXPECT_EQ(s.At(3, 10).ch, 0xB3);
  EXPECT_EQ(s.At(74, 10).ch, 0xB3);
  const std::string row = RowText(s, 10).substr(4, 70);
  EXPECT_EQ(row.front(), ' ') << row;
  EXPECT_EQ(row.back(), ' ') << row;
  EXPECT_NE(row.find("Verslag van de"), std::string::npos) << row;
  EXPECT_NE(row.find("..n de plannen 2024-03-12.PRN \xCD\xCD\x10 LPT1"), std::string::npos) << row;
}

TEST_F(PrintingTest, ProgressWindowIsLaidOutAgainForATerminalOfOtherRows) {
  dir.Write("job.prn", std::string(2500, 'p'));
  const char* const status[] = {"Escape", " Stop", "", "", ""};
  ScreenLayer under(kit, [&] {
    ClearScreen(kit);
    StatusLine(kit, status);
  });
  // The terminal grows while the first block goes.
  terminal.PushResize(40);
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("job.prn"), "LPT1", nullptr, kFlagProgress), 1);
  EXPECT_EQ(Printed(), std::string(2500, 'p'));
  ASSERT_FALSE(terminal.frames.empty());
  const Screen& last = terminal.frames.back().cells;
  ASSERT_EQ(last.Rows(), 40);
  // Window, caption and bar in the middle of the taller screen, the status line at its bottom.
  EXPECT_EQ(RowText(last, 20).substr(9, 58), std::string(58, '\xDB')) << ScreenText(last);
  EXPECT_EQ(RowText(last, 20).substr(68, 4), "100%");
  EXPECT_NE(RowText(last, 18).find("job.prn \xCD\xCD\x10 LPT1"), std::string::npos);
  EXPECT_EQ(RowText(last, 39).substr(1, 11), "Escape Stop");
  EXPECT_EQ(RowText(last, 12).find('\xDB'), std::string::npos) << "a bar left at the old place";
  // Closed, it gives back the screen under it at its new size.
  EXPECT_EQ(RowText(kit.screen, 20).find('\xDB'), std::string::npos);
  EXPECT_EQ(RowText(kit.screen, 39).substr(1, 11), "Escape Stop");
}

TEST_F(PrintingTest, TransferFlagsChooseFormFeedAndWindow) {
  dir.Write("job.prn", "abc");
  struct Case {
    int flags;
    const char* sent;
    size_t presents;
  } cases[] = {{0, "abc", 0},
               {kFlagFormFeed, "abc\x0C", 0},
               {kFlagProgress, "abc", 2},  // the window, then the block
               {kFlagFormFeed | kFlagProgress, "abc\x0C", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    dir.Write("lpt1.out", "");
    terminal.frames.clear();
    EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("job.prn"), "LPT1", "eigen tekst", c.flags), 1);
    EXPECT_EQ(Printed(), c.sent);
    EXPECT_EQ(terminal.frames.size(), c.presents);
    for (const RecordingTerminal::Frame& shown : terminal.frames)
      EXPECT_NE(RowText(shown.cells, 10).find("eigen tekst"), std::string::npos);
  }
}

TEST_F(PrintingTest, TransferFailuresReturnZero) {
  dir.Write("job.prn", std::string(3000, 'p'));
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("missing.prn"), "LPT1", nullptr,
                             kFlagFormFeed | kFlagProgress),
            0);
  heap::FailNth(2);  // the transfer block; the file buffer before it is taken
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("job.prn"), "LPT1", nullptr,
                             kFlagFormFeed | kFlagProgress),
            0);
  heap::FailNth(0);
  EXPECT_EQ(Printed(), "");
  // Without the file buffer the file is read straight through, and all of it arrives.
  long live = heap::LiveAllocations();
  heap::FailNth(1);
  EXPECT_EQ(SendFileToDevice(kit, dos::Resolve("job.prn"), "LPT1", nullptr, kFlagFormFeed), 1);
  heap::FailNth(0);
  EXPECT_EQ(Printed(), std::string(3000, 'p') + "\x0C");
  EXPECT_EQ(heap::LiveAllocations(), live);
}

// ---- the progress bar ----

TEST_F(PrintingTest, ProgressBarCellsAndPercentage) {
  struct Case {
    int x, width;
    int32_t done, total;
    int barX, cells, filled;
    const char* percent;  // nullptr: none shown
  } cases[] = {
      {-1, 58, 1024, -2500, 9, 58, 23, " 40%"},
      {-1, 58, 2048, -2500, 9, 58, 47, " 81%"},
      {-1, 58, 2500, -2500, 9, 58, 58, "100%"},
      {-1, 58, 1000000000, -2000000000, 9, 58, 29, " 50%"},  // done * width needs 64 bits
      {-1, 58, 2147483647, -2147483647, 9, 58, 58, "100%"},
      {-1, 58, 0, INT32_MIN, 9, 58, 0, "  0%"},
      {5, 20, 7, 0, 5, 20, 20, nullptr},       // a total of 0 is complete, no percentage
      {0, 200, 50, -100, 0, 80, 40, nullptr},  // cut to the screen (no room for the percentage)
      {2, 30, -5, 10, 2, 30, 0, nullptr},      // kept within the bar
      {2, 30, 50, 10, 2, 30, 30, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("done " + std::to_string(c.done) + " of " + std::to_string(c.total));
    for (int x = 0; x < 80; ++x) kit.screen.Put(x, 12, ' ', 0x07);
    DrawProgressBar(kit, c.x, -1, c.width, 0x4E, 0x2F, c.done, c.total);
    std::string row = RowText(kit.screen, 12);
    EXPECT_EQ(row.substr(c.barX, c.cells),
              std::string(c.filled, '\xDB') + std::string(c.cells - c.filled, '\xB0'));
    EXPECT_EQ(kit.screen.At(c.barX, 12).attr, 0x4E);
    if (c.barX > 0) {
      EXPECT_EQ(row[c.barX - 1], ' ');
    }
    if (c.percent) {
      EXPECT_EQ(row.substr(c.barX + c.cells + 1, 4), c.percent);
      EXPECT_EQ(kit.screen.At(c.barX + c.cells + 1, 12).attr, 0x2F);
    } else if (c.barX + c.cells < 80) {
      EXPECT_EQ(row.substr(c.barX + c.cells), std::string(80 - c.barX - c.cells, ' '));
    }
  }
}

// ---- the date ----

TEST_F(PrintingTest, LongDateInDutch) {
  struct Case {
    int day, month, year;
    const char* text;
  } cases[] = {
      {5, 1, 1995, "5 januari 1995"},     {29, 2, 2000, "29 februari 2000"},
      {1, 3, 1999, "1 maart 1999"},       {30, 4, 2024, "30 april 2024"},
      {9, 5, 2001, "9 mei 2001"},         {21, 6, 1980, "21 juni 1980"},
      {4, 7, 2107, "4 juli 2107"},        {31, 8, 1996, "31 augustus 1996"},
      {15, 9, 2010, "15 september 2010"}, {10, 10, 2030, "10 oktober 2030"},
      {11, 11, 1911, "11 november 1911"}, {31, 12, 2026, "31 december 2026"},
  };
  for (const Case& c : cases) {
    clock.SetLocal(LocalTime{c.year, c.month, c.day, 12, 0, 0});
    EXPECT_EQ(LongDate(clock), c.text);
  }
}

// ---- the question ----

TEST_F(PrintingTest, AskYesNoEndsOnlyOnEnterOrAHotKey) {
  struct Case {
    std::vector<KeyCode> keys;
    bool yes;
  } cases[] = {
      {{key::kEnter}, false},
      {{key::kDown, key::kEnter}, true},
      {{key::ForCharacter('j')}, true},
      {{key::ForCharacter('J')}, true},
      {{key::ForCharacter('n')}, false},
      {{key::kEscape, key::kEnter}, false},
      {{key::kEscape, key::kDown, key::kEnter}, true},
      {{key::kDown, key::kEscape, key::kEnter}, true},  // shown again with "Ja" still chosen
      {{key::kF1, key::kEscape, key::kDown, key::kDown, key::kEnter}, false},
  };
  for (int x = 0; x < 80; ++x) kit.screen.Put(x, 24, 'S', 0x3B);
  const std::vector<Cell> before = kit.screen.Cells();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    terminal.frames.clear();
    for (KeyCode k : c.keys) terminal.PushKey(k);
    EXPECT_EQ(AskYesNo(kit, "Wis?"), c.yes);
    EXPECT_EQ(terminal.PendingKeys(), 0u);
    EXPECT_TRUE(kit.settings.shadows);
    EXPECT_TRUE(kit.screen.Cells() == before) << "the screen was not restored";
  }
  EXPECT_EQ(terminal.exhaustedReads, 0);
}

TEST_F(PrintingTest, AskYesNoShowsNeeFirstInTheLowerRight) {
  for (int x = 0; x < 80; ++x) kit.screen.Put(x, 24, 'S', 0x3B);
  terminal.PushKeys({key::kEscape, key::kEnter});
  AskYesNo(kit, "Wis?");
  ASSERT_GE(terminal.frames.size(), 2u);
  const Screen& first = terminal.frames[0].cells;
  int neeX = -1, neeY = -1, jaY = -1;
  for (int y = 0; y < 25; ++y) {
    std::string row = RowText(first, y);
    if (row.find("Nee") != std::string::npos) neeX = static_cast<int>(row.find("Nee")), neeY = y;
    if (row.find("Ja") != std::string::npos) jaY = y;
  }
  ASSERT_GE(neeY, 0) << terminal.Dump();
  EXPECT_GT(jaY, neeY);
  EXPECT_GE(neeX, 68);
  EXPECT_GE(neeY, 17);
  bool titled = false;
  for (int y = 0; y < neeY; ++y)
    titled = titled || RowText(first, y).find("Wis?") != std::string::npos;
  EXPECT_TRUE(titled) << "no title above the items";
  EXPECT_EQ(first.At(neeX + 1, neeY).attr, kit.settings.menuSelectColour);
  EXPECT_NE(RowText(first, jaY).find("Ja"), std::string::npos);
  EXPECT_NE(first.At(static_cast<int>(RowText(first, jaY).find("Ja")) + 1, jaY).attr,
            kit.settings.menuSelectColour);
  // The status line gave way to the background.
  EXPECT_EQ(RowText(first, 24).substr(0, 60).find('S'), std::string::npos);
}

}  // namespace
