#include "editor/run_editor.h"

// The descriptions start at the 25th character of their entry.
const char* const kKeyHelpTable[] = {
    " Editor toetsen ",
    " ",
    " F1                     Help",
    " F10                    Be\x89indig en bewaar tekst",
    " Esc                    Be\x89indig maar bewaar de tekst NIET",
    " ",
    " Verwijderen",
    " \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " Del                    Verwijder teken waar cursor op staat",
    " Backspace              Verwijder teken v\xA2\xA2r de cursor",
    " Ctrl-End               Verwijder rest van regel",
    " Ctrl-Y                 Verwijder regel",
    " ",
    " Bewegen",
    " \xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " Pijltjes               Beweeg cursor",
    " Ctrl-Pijl              Naar vorige/volgende woord",
    " Home, End              Naar begin of einde van de regel",
    " Ctrl-PgUp, Ctrl-PgDn   Naar begin of einde document",
    "",
};

void ShowKeyHelp(Kit& kit) {
  // Without memory for the copy the help is shown all the same; the editor's full redraw that
  // follows repaints its text.
  WindowHandle saved;
  ScreenLayer under(kit, [&] { saved = SaveScreen(kit); });
  ShowNoticeWaitKey(kit, kKeyHelpTable);
  if (saved) RestoreScreen(kit, *saved);
}
