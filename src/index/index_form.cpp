// The index form: the figures of the current subdirectory's index, and its rebuild on request.
#include "index/index_form.h"

#include <cstdio>
#include <cstring>

#include "app/messages.h"
#include "index/index_file.h"
#include "platform/heap.h"
#include "ui/kit.h"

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
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

int16_t IndexInfoForm(Program& p) {
  char answer[2] = "n";
  ShowStatusMessage(p, "Even de gegevens bijwerken...");
  ShowSubdirTitle(p);
  StatusLine(p.kit, kMainStatusLine);

  // Copies, so that the form never touches the program's own texts.
  char subdir[sizeof p.currentSubdir];
  std::snprintf(subdir, sizeof subdir, "%s", p.currentSubdir);
  char files[8], keywords[8], stamp[sizeof p.index.indexStampText], now[48], memory[32];
  std::snprintf(files, sizeof files, "%d", p.index.fileCount);
  std::snprintf(keywords, sizeof keywords, "%d", p.index.keywordCount);
  std::snprintf(stamp, sizeof stamp, "%s", p.index.indexStampText);
  char date[24];
  std::snprintf(date, sizeof date, "%s", DateText(p.kit));
  std::snprintf(now, sizeof now, "%s %s", date, TimeText(p.kit));
  std::snprintf(memory, sizeof memory, "%llu Bytes.",
                static_cast<unsigned long long>(heap::FreeMemory()));

  KeyCode key;
  do {
    key = FormDialog(p.kit, -1, -1, kIndexForm,
                     {{subdir, 10, sizeof subdir},
                      {files, 3, sizeof files},
                      {keywords, static_cast<int>(std::strlen(keywords)), sizeof keywords},
                      {stamp, 17, sizeof stamp},
                      {now, 20, sizeof now},
                      {memory, 20, sizeof memory},
                      {answer, 1, sizeof answer}});
  } while (Upper(answer[0]) != 'J' && Upper(answer[0]) != 'N');

  if (key != key::kEnter || Upper(answer[0]) != 'J') return 0;
  HideCursor(p.kit);
  dos::Delete("VINDBAK.DAT");
  UpdateIndex(p);
  return 1;
}
