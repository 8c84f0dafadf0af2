// Printing: the text goes into a print file beside it, with the codes of the configured printer,
// and the print file is copied to the printer port with a progress bar.
#include "access/printing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "index/index_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/interrupt.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "platform/printer_port.h"
#include "ui/program_messages.h"

namespace {

const char kPrinterDevice[] = "LPT1";
constexpr int kBlockSize = 1024;
constexpr int kFileBufferSize = 10240;

struct PrinterCodes {
  const char* headerStart;
  const char* bodyStart;
  const char* leftMargin;
  const char* keywordOn;
  const char* keywordOff;
};

// Epson: SO (double width for the line), DC4 (ends it), ESC G / ESC H (double strike).
const PrinterCodes kEpsonCodes = {"\x0E", "\x14", "", "\x1BG", "\x1BH"};
// Deskjet (PCL): portrait, PC-8, Courier 12 point; 5 cpi bold header, 10 cpi body, bold keywords,
// left margin at column 7. (No hex digit follows an \x1B, so each string stands in one piece.)
const PrinterCodes kDeskjetCodes = {
    "\x1B&l0O\x1B&l1L\x1B&k6W\x1B(10U\x1B(s0u0p5h12v0s3b3t2Q",
    "\x1B&l0O\x1B&l1L\x1B&k6W\x1B(10U\x1B(s0u0p10h12v0s0b3t2Q",
    "\x1B&a7L",
    "\x1B&l0O\x1B(10U\x1B(s0u0p10h12v0s3b3t2Q",
    "\x1B&l0O\x1B(10U\x1B(s0u0p10h12v0s0b3t2Q",
};

const char* const kMonthNames[12] = {"januari",   "februari", "maart",    "april",
                                     "mei",       "juni",     "juli",     "augustus",
                                     "september", "oktober",  "november", "december"};

// A name for a message: without its directory and in capitals, as the program's messages show
// file names; as it is where the capitals would name a twin of it just as well.
const char* MessageName(const char* name, bool twin, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%s", name);
  return twin ? FileNamePart(buffer) : UpperCasePathToName(buffer);
}

// The print file of a note: its name on disk with the extension .PRN, beside the note.
dos::DiskPath PrintFileOf(const dos::DiskPath& note) {
  std::string name = note.Name().Bytes();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return note.Dir() / dos::DiskPath::FromDisk(name + ".PRN");
}

// Reads the print file through a buffer of its own, so that the file is read in large pieces
// while the port gets small blocks. Without memory for the buffer it reads straight through.
class BlockReader {
 public:
  explicit BlockReader(dos::File& file)
      : file_(file), buffer_(static_cast<unsigned char*>(heap::Allocate(kFileBufferSize))) {}
  ~BlockReader() { heap::Release(buffer_); }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  // Copies exactly n bytes into out; false when the file delivers fewer.
  bool Read(unsigned char* out, size_t n) {
    while (n > 0) {
      if (pos_ == len_) {
        pos_ = len_ = 0;
        if (!buffer_) {
          size_t got = file_.Read(out, n);
          if (got == 0 || file_.Failed()) return false;
          out += got;
          n -= got;
          continue;
        }
        len_ = file_.Read(buffer_, kFileBufferSize);
        if (len_ == 0 || file_.Failed()) return false;
      }
      size_t take = std::min(n, len_ - pos_);
      std::memcpy(out, buffer_ + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
    return true;
  }

 private:
  dos::File& file_;
  unsigned char* buffer_;
  size_t pos_ = 0, len_ = 0;
};

// Writes the print file; false at the first thing that could not be written.
bool WritePrintFile(Clock& clock, int printerType, dos::File& text, dos::File& out,
                    const char* printName, bool& readFailed) {
  const PrinterCodes& codes = printerType == 0 ? kEpsonCodes : kDeskjetCodes;
  out.WriteString(codes.headerStart);
  char header[kPathBufferSize + 64];
  std::snprintf(header, sizeof header, "   %s   %s\n\n", printName, LongDate(clock).c_str());
  out.WriteString(header);
  out.WriteString(codes.bodyStart);
  out.WriteString(codes.leftMargin);
  bool keyword = false;  // a tilde switches it, across line ends, from the start of the text
  for (int c = text.GetChar(); c != EOF; c = text.GetChar()) {
    if (c == '~') {
      out.WriteString(keyword ? codes.keywordOff : codes.keywordOn);
      keyword = !keyword;
    } else {
      out.PutChar(c);
    }
    if (out.Failed()) return false;
  }
  readFailed = text.Failed();
  if (readFailed) return false;
  out.PutChar(0x0C);
  return !out.Failed();
}

// Printer codes, ESC/P and PCL alike, are ESC and the bytes up to the first of 0x40..0x5E
// ("\x1BG", "\x1B(s0u0p10h12v0s3b3t2Q"); none is longer than this.
constexpr size_t kLongestCode = 32;
bool EndsACode(unsigned char c) {
  return c >= 0x40 && c <= 0x5E;
}

// Whether the bytes sent end inside a printer code.
bool EndsInsideACode(const unsigned char* sent, size_t size) {
  for (size_t back = 1; back <= std::min(size, kLongestCode); ++back) {
    const unsigned char c = sent[size - back];
    if (c == 0x1B) return true;  // and nothing after it ended the code
    if (EndsACode(c)) return false;
  }
  return false;
}

}  // namespace

std::string LongDate(Clock& clock) {
  char text[40];
  LocalTime now = clock.Now();
  const char* month = now.month >= 1 && now.month <= 12 ? kMonthNames[now.month - 1] : "?";
  std::snprintf(text, sizeof text, "%d %s %d", now.day, month, now.year);
  return text;
}

void DrawProgressBar(Kit& kit, int x, int y, int width, uint8_t barColour, uint8_t percentColour,
                     int32_t done, int32_t total) {
  const int rows = kit.screen.Rows(), cols = kit.screen.Columns();
  width = std::max(0, std::min({width, cols, 140}));
  bool showPercent = total < 0;
  // 64 bits: the absolute value of the smallest total and done * width of a large file do not
  // fit in 32.
  int64_t whole = total < 0 ? -static_cast<int64_t>(total) : total;
  if (showPercent && x == -1) x = cols / 2 - (width + 5) / 2;
  if (y == -1) y = rows / 2;

  int64_t filled = whole == 0 ? width : static_cast<int64_t>(done) * width / whole;
  filled = std::clamp<int64_t>(filled, 0, width);
  char bar[141];
  std::memset(bar, 0xB0, static_cast<size_t>(width));
  std::memset(bar, 0xDB, static_cast<size_t>(filled));
  bar[width] = 0;
  PutText(kit, x, y, barColour, bar);

  if (showPercent) {
    long percent = whole == 0 ? 100L : static_cast<long>(static_cast<int64_t>(done) * 100 / whole);
    char text[24];
    std::snprintf(text, sizeof text, "%3ld%%", percent);
    PutText(kit, x + width + 1, y, percentColour, text);
  }
}

int16_t SendFileToDevice(Kit& kit, const dos::DiskPath& fileName, const char* deviceName,
                         const char* caption, int flags, const char* afterStop) {
  dos::File file;
  if (!file.Open(fileName, "rb")) return 0;
  int64_t total = file.Length();
  if (total < 0) return 0;
  BlockReader reader(file);
  unsigned char* block = static_cast<unsigned char*>(heap::Allocate(kBlockSize));
  if (!block) return 0;  // the file closes as it goes

  // The bar takes 32-bit counts; a file beyond that is shown in larger units.
  int shift = 0;
  while ((total >> shift) > INT32_MAX) ++shift;

  int16_t result = 0;
  PrinterPort port;
  WindowHandle window;
  if (port.Open(deviceName)) {
    bool progress = (flags & kFlagProgress) != 0;
    char text[2 * kPathBufferSize + 16];
    if (progress && !caption) {
      // Inside the frame with a blank either side, centred on the screen: a long name keeps its
      // start and its end.
      const int room =
          kit.screen.Columns() - 10 - 4 - 5 - static_cast<int>(std::strlen(deviceName));
      const std::string name =
          ColumnName(dos::Shown(fileName), static_cast<size_t>(room > 0 ? room : 0));
      std::snprintf(text, sizeof text, "%s \xCD\xCD\x10 %s", name.c_str(), deviceName);
      caption = text;
    }
    int64_t sent = 0;
    auto drawBar = [&] {
      DrawProgressBar(kit, -1, kit.screen.Rows() / 2, kit.screen.Columns() - 22,
                      kit.settings.messageTitleColour, kit.settings.messageTitleColour,
                      static_cast<int32_t>(sent >> shift), -static_cast<int32_t>(total >> shift));
    };
    // The window stands in the middle of the screen at every size.
    std::optional<ScreenLayer> shown;
    if (progress) {
      shown.emplace(kit, [&] {
        const int rows = kit.screen.Rows(), cols = kit.screen.Columns();
        window = OpenWindow(kit, 3, rows / 2 - 4, cols - 6, 8);
        DrawFrame(kit, 4, rows / 2 - 3, cols - 10, 5, kit.settings.windowFrameColour,
                  kit.settings.windowTextColour);
        PutText(kit, -1, rows / 2 - 2, kit.settings.windowTextColour, caption);
        drawBar();
      });
      // Shown before the first block goes: a port that takes nothing keeps the program waiting
      // in its first write, and the user must see that printing has begun.
      Present(kit);
    }
    int64_t remaining = total;
    bool failed = false, stopped = false;
    int size = 0;
    while (remaining > 0) {
      size = static_cast<int>(std::min<int64_t>(remaining, kBlockSize));
      bool moved = reader.Read(block, static_cast<size_t>(size)) && port.Write(block, size);
      CheckInterrupt();  // a stop signal during a long print ends the program here, not later
      if (!moved) {
        failed = true;
        break;
      }
      remaining -= size;
      sent += size;
      if (progress) {
        drawBar();
        Present(kit);
        if (KeyWaiting(kit) && ReadKey(kit) == key::kEscape) {
          stopped = remaining > 0;
          break;
        }
      }
    }
    if (stopped) {
      // The printer would take the rest of a cut code as text, and the codes after it as part
      // of it; a job stopped in a keyword would leave the next one in bold.
      if (EndsInsideACode(block, static_cast<size_t>(size))) {
        unsigned char c = 0;
        for (size_t n = 0; n < kLongestCode && n < static_cast<uint64_t>(remaining); ++n) {
          if (!reader.Read(&c, 1) || !port.Write(&c, 1) || EndsACode(c)) break;
        }
      }
      if (afterStop) port.Write(afterStop, std::strlen(afterStop));
    }
    if (!failed) {
      if (flags & kFlagFormFeed) port.Write("\x0C", 1);  // its outcome changes nothing
      result = 1;
    }
  }
  if (window) CloseWindow(kit, std::move(window));
  port.Close();
  heap::Release(block);
  return result;
}

// The names in the messages are cut where a long one would push the end of the message out of
// the 64-character error box.
void PrintTextFile(Kit& kit, int printerType, const dos::DiskPath& note) {
  char message[kPathBufferSize + 8];
  bool complete = true;
  const std::string shownName = dos::Shown(note.Name(), &complete);
  const char* name = shownName.c_str();
  // A note with a twin gets its print file under exactly the name made from its own, beside the
  // twin's. Without one, a print file of that name in another case is the one replaced, as on DOS.
  const bool twin = dos::HasCaseTwin(note);
  // A UTF-8 note is printed as its CP437 text, with the stand-in for what the printer cannot show.
  notetext::NoteFile text;
  if (!text.Open(note, "rt", notetext::Reader::kPrinter)) {
    ShowError(kit, "Bestand %.37s is niet te openen!",
              MessageName(name, twin, message, sizeof message));
    return;
  }

  // The print file stands beside the note, in its folder, also when the note was opened from the
  // search of every folder, whose notes are named from the directory above the folders.
  char printName[kPathBufferSize + 8];
  // Named as the viewer's header shows the note: capitalised, unless its twin would look alike.
  std::snprintf(printName, kPathBufferSize, "%s", name);
  if (!twin) CapitaliseName(printName);
  ReplaceExtension(printName, ".PRN");

  // A text that is itself named .PRN would be replaced by its own print file. The print file is
  // a new file renamed into place, so that a link of that name (to the note, or anywhere) is
  // replaced, never written through. Once made, its exact name finds it again: the port, the
  // question and the delete take the file written.
  dos::File out;
  // A name shown with a stand-in is made from the note's own name on disk instead.
  const dos::DiskPath printPath =
      twin       ? PrintFileOf(note)
      : complete ? dos::WithCaseOnDisk(note.Dir() / dos::DiskPath::Spelled(printName))
                 : dos::WithCaseOnDisk(PrintFileOf(note));
  if (printPath == note.Name() || printPath == note || !out.OpenReplace(printPath, true, false)) {
    ShowError(kit, "Printbestand %.33s is niet te maken!",
              MessageName(printName, twin, message, sizeof message));
    return;
  }
  bool readFailed = false;
  bool written = WritePrintFile(kit.clock, printerType, text, out, printName, readFailed);
  text.Close();
  // Half a print file must not pass for a whole one: it is not put in place and nothing is sent.
  written = written && out.Commit(false);
  out.Close();
  if (!written) {
    if (readFailed)
      ShowError(kit, "Bestand %.37s is niet te openen!",
                MessageName(name, twin, message, sizeof message));
    else
      ShowError(kit, "Printbestand %.29s is niet te schrijven!",
                MessageName(printName, twin, message, sizeof message));
    return;
  }

  const PrinterCodes& codes = printerType == 0 ? kEpsonCodes : kDeskjetCodes;
  if (SendFileToDevice(kit, printPath, kPrinterDevice, nullptr, kFlagFormFeed | kFlagProgress,
                       codes.keywordOff) == 0) {
    ShowError(kit, "Printer is niet gereed...");
    return;
  }
  if (AskYesNo(kit, "Wis?")) dos::Delete(printPath);
}
