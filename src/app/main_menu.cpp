// The main menu and its information screen.
#include "app/main_menu.h"

#include <cstdio>
#include <cstring>

#include "app/config.h"
#include "app/subdir_menu.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

constexpr int kFirstSubdirRow = 6;
constexpr int kRowSize = 81;  // a screen row

// The last line carries the program's credit at its right end.
#define INFO_LAST_LINE " jan.'95                                            " VINDBAK_CREDIT_TEXT
static_assert(sizeof(INFO_LAST_LINE) - 1 == 64, "the info box's last line is 64 characters");

const char* const kInfoTable[] = {
    " Info ",
    " VINDBAK.EXE is een programma dat tekst toegankelijk moet maken. ",
    " De tekst staat in een aantal bestanden met de extensie .VBK",
    " waarin belangrijke afspraken en gegevens staan.",
    " De tekst is op twee manieren te bereiken: ",
    " 1. Via een lijst met .VBK-bestanden met summiere omschrijving. ",
    " 2. Via een lijst met zoekwoorden. ",
    " In 'Configuratie wijzigen' kan de gebruiker kiezen voor een ",
    " een Deskjet- of Epson-printer.",
    " In VINDBAK.CFG kun je hoogstens 6 namen van subdirs zetten.",
    " Via submenu's kun je de bestanden opzoeken. Je kunt een bestand ",
    " ook veranderen. Zoekwoorden zet je tussen tildes (~Wendlex~). ",
    " Een zoekwoord mag per regel maar \x82\x82n keer voorkomen. Het ver- ",
    " dient aanbeveling, de tekst in te tikken met een marge van b.v. ",
    " vijf spaties. De print-uitdraai ziet er dan beter uit. ",
    " ",
    INFO_LAST_LINE,
    "",
};

bool AddRow(MainMenuTable& menu, const char* text) {
  HeapString& s = menu.strings[menu.count];
  if (!s.Assign(text)) return false;
  menu.rows[menu.count] = s.c_str();
  ++menu.count;
  return true;
}

void ReleaseMenu(MainMenuTable& menu) {
  for (int i = 0; i < menu.count; ++i) {
    menu.strings[i].Reset();
    menu.rows[i] = nullptr;
  }
  menu.count = 0;
}

}  // namespace

bool BuildMainMenu(Kit& kit, const Configuration& config, MainMenuTable& menu) {
  ReleaseMenu(menu);
  static const char* const kFixedRows[] = {
      "  Hoofdmenu ",
      "*",
      "    ~Informatie over het programma  ",
      "*",
      "    ~Configuratie wijzigen    ",
      "-",
  };
  bool ok = true;
  for (const char* row : kFixedRows) ok = ok && AddRow(menu, row);
  // "    ~" and "-> submenu " take 16 of the line's 80 characters; a longer name is cut so that
  // the arrow stays.
  char row[kRowSize];
  const int nameRoom = kRowSize - 1 - 16;
  for (int i = 0; ok && i < config.subdirCount; ++i) {
    std::snprintf(row, sizeof row, "    ~%-19.*s-> submenu ", nameRoom,
                  config.subdirNames[i].c_str());
    ok = AddRow(menu, row) && AddRow(menu, "*");
  }
  ok = ok && AddRow(menu, "");
  if (!ok) {
    ReleaseMenu(menu);
    ShowError(kit, "Geheugenprobleem!");
  }
  return ok;
}

void MarkMissingSubdirs(const Configuration& config, MainMenuTable& menu) {
  dos::DiskPath entry;
  for (int i = 0; i < config.subdirCount; ++i) {
    int row = kFirstSubdirRow + 2 * i;
    if (row >= menu.count - 1) break;
    if (!SubdirEntryName(config.subdirNames[i].c_str(), entry)) menu.strings[row].data()[0] = '*';
  }
}

void RebuildMainMenu(Kit& kit, const Configuration& config, MainMenuTable& menu) {
  MainMenuTable fresh;
  if (BuildMainMenu(kit, config, fresh)) {
    MarkMissingSubdirs(config, fresh);
    for (int i = 0; i < MainMenuTable::kCapacity; ++i) {
      menu.strings[i] = std::move(fresh.strings[i]);
      menu.rows[i] = fresh.rows[i];
    }
    menu.count = fresh.count;
    return;
  }
  // Without memory for the new items the old ones stay, but none of them can be chosen: they may
  // name other folders than they would enter.
  for (int row = kFirstSubdirRow; row < menu.count - 1; row += 2) menu.strings[row].data()[0] = '*';
}

void ShowInfo(Kit& kit) {
  ShowNoticeWaitKey(kit, kInfoTable);
}

KeyCode MainMenu(Kit& kit, Configuration& config, Session& session, KeywordTable& table) {
  MainMenuTable menu;
  if (!BuildMainMenu(kit, config, menu)) return key::kEscape;
  MarkMissingSubdirs(config, menu);
  int selection = 2;
  for (;;) {
    ShowStatusMessage(kit, "Het hoofdmenu wordt geladen...");
    StatusLine(kit, kMainStatusLine);
    KeyCode k = PopupMenu(kit, -1, -1, menu.rows.data(), selection);
    if (k == key::kEscape) break;
    if (k != key::kEnter) continue;
    if (selection == 2) {
      // The bar rests on the empty row below and moves on to the next item.
      selection = 3;
      ShowInfo(kit);
    } else if (selection == 4) {
      ConfigMenu(kit, config);
      // The configuration menu reads VINDBAK.CFG again, and it may have been edited by hand:
      // the items must be the names they enter.
      RebuildMainMenu(kit, config, menu);
    } else if (selection >= kFirstSubdirRow && selection % 2 == 0) {
      int i = (selection - kFirstSubdirRow) / 2;
      if (i < config.subdirCount) SubdirMenu(kit, config, session, table, i);
    }
  }
  return key::kEscape;
}
