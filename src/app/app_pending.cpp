// PENDING: placeholder bodies so that the program links while the screens are built; each
// screen's real file replaces its part of this one (delete what is built).
#include "access/file_browser.h"
#include "access/keyword_list.h"
#include "access/printing.h"
#include "access/viewer.h"
#include "app/config.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "app/subdir_menu.h"
#include "editor/editor.h"
#include "index/index_file.h"
#include "index/index_form.h"
#include "index/keywords.h"

// app
const char* const kMainStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT, ""};
void ShowStatusMessage(Program&, const char*) {}
KeyCode ShowError(Program&, const char*, ...) { return 0; }
void ShowSubdirTitle(Program&) {}
void ReadConfig(Program&) {}
void ConfigMenu(Program&) {}
int RunVindbak(Kit&, int) { return 0; }
KeyCode MainMenu(Program&) { return key::kEscape; }
void ShowInfo(Program&) {}
void PreparePalette(Program&) {}
void ShowBanner(Program&) {}
void SubdirMenu(Program&, int) {}
