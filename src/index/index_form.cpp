// The index form: the figures of the current subdirectory's index, and its rebuild on request.
#include "index/index_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "index/index_file.h"
#include "platform/cp437.h"
#include "platform/heap.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

const char* const kIndexForm[] = {
    "  Gegevens van VINDBAK.DAT ",
    " ",
    " Aantal VBK-bestanden in directory >a        : >b   ",
    " Aantal zoekwoorden   : >c        ",
    " Aanmaakdatum en -tijd: >d                    ",
    " Huidige datum en tijd: >e                    ",
    " Beschikbaar geheugen : >f                    ",
    " ",
    " Wil je VINDBAK.DAT updaten? <g (j/n) ",
    " ",
    "",
};

char Upper(char c) {
  return static_cast<char>(cp437::AsciiUpper(static_cast<uint8_t>(c)));
}

}  // namespace

int16_t IndexInfoForm(Kit& kit, KeywordTable& table, const char* subdir) {
  char answer[2] = "n";
  ScreenLayer screen(kit, [&] {
    ShowStatusMessage(kit, "Even de gegevens bijwerken...");
    ShowSubdirTitle(kit, subdir);
    StatusLine(kit, kMainStatusLine);
  });

  // Copies, so that the form never touches the program's own texts.
  char name[kSubdirNameSize];
  std::snprintf(name, sizeof name, "%s", subdir);
  char files[16], keywords[8], stamp[sizeof table.indexStampText], now[48], memory[32];
  std::snprintf(files, sizeof files, "%d", table.fileCount);
  std::snprintf(keywords, sizeof keywords, "%d", table.keywordCount);
  std::snprintf(stamp, sizeof stamp, "%s", table.indexStampText);
  std::snprintf(now, sizeof now, "%s %s", DateText(kit).c_str(), TimeText(kit).c_str());
  std::snprintf(memory, sizeof memory, "%llu Bytes.",
                static_cast<unsigned long long>(heap::FreeMemory()));

  KeyCode key;
  do {
    key = FormDialog(kit, -1, -1, kIndexForm,
                     {{name, 10, sizeof name},
                      // Wider for a count of more than three digits; up to five still
                      // stand in the form's line.
                      {files, std::max(3, static_cast<int>(std::strlen(files))), sizeof files},
                      {keywords, static_cast<int>(std::strlen(keywords)), sizeof keywords},
                      {stamp, 17, sizeof stamp},
                      {now, 20, sizeof now},
                      {memory, 20, sizeof memory},
                      {answer, 1, sizeof answer}});
  } while (Upper(answer[0]) != 'J' && Upper(answer[0]) != 'N');

  if (key != key::kEnter || Upper(answer[0]) != 'J') return 0;
  HideCursor(kit);
  // An index that stays (a folder we may not write) would be loaded again and shown as if it
  // were new.
  const dos::DiskPath index = dos::Resolve("VINDBAK.DAT", table.folder);
  if (!dos::Delete(index) && dos::Exists(index)) {
    ShowError(kit, "VINDBAK.DAT is niet opnieuw te maken!");
    return 0;
  }
  ShowMessages(kit, UpdateIndex(table));
  return 1;
}
