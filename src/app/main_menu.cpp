// The main menu and its information screen.
#include "app/main_menu.h"

#include <cstdio>
#include <cstring>

#include "access/text_search.h"
#include "app/config.h"
#include "app/subdir_menu.h"
#include "platform/dos_files.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

namespace {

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

bool AddRow(MainMenuTable& menu, const char* text, int item = kNoItem) {
  HeapString& s = menu.strings[menu.count];
  if (!s.Assign(text)) return false;
  menu.rows[menu.count] = {s.c_str(), item};
  ++menu.count;
  return true;
}

void ReleaseMenu(MainMenuTable& menu) {
  for (int i = 0; i < menu.count; ++i) {
    menu.strings[i].Reset();
    menu.rows[i] = {};
  }
  menu.count = 0;
}

}  // namespace

bool BuildMainMenu(Kit& kit, const Configuration& config, MainMenuTable& menu) {
  ReleaseMenu(menu);
  static const MenuRow kFixedRows[] = {
      {"  Hoofdmenu "},
      {"*"},
      {"    ~Informatie over het programma  ", kInfoItem},
      {"*"},
      {"    ~Configuratie wijzigen    ", kConfigItem},
      {"-"},
  };
  bool ok = true;
  for (const MenuRow& row : kFixedRows) ok = ok && AddRow(menu, row.text, row.item);
  // "    ~" and "-> submenu " take 16 of the line's 80 characters; a longer name is cut so that
  // the arrow stays.
  char row[kRowSize];
  const int nameRoom = kRowSize - 1 - 16;
  for (int i = 0; ok && i < config.subdirCount; ++i) {
    std::snprintf(row, sizeof row, "    ~%-19.*s-> submenu ", nameRoom,
                  config.subdirNames[i].c_str());
    ok = AddRow(menu, row, kSubdirItem + i) && AddRow(menu, "*");
  }
  // The search of every folder comes after them, behind a line of its own.
  if (config.subdirCount > 0)
    ok = ok && AddRow(menu, "-") && AddRow(menu, "    ~Zoeken in alle mappen  ", kSearchAllItem);
  ok = ok && AddRow(menu, "");
  if (!ok) {
    ReleaseMenu(menu);
    ShowError(kit, "Geheugenprobleem!");
  }
  return ok;
}

void MarkMissingSubdirs(const Configuration& config, MainMenuTable& menu) {
  dos::DiskPath entry;
  for (int row = 0; row < menu.count; ++row) {
    const int i = menu.rows[row].item - kSubdirItem;
    if (i < 0 || i >= config.subdirCount) continue;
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
  for (int row = 0; row < menu.count; ++row)
    if (menu.rows[row].item >= kSubdirItem) menu.strings[row].data()[0] = '*';
}

void SearchAllFolders(Kit& kit, const Configuration& config) {
  // Every configured folder that can be entered, its notes shown as "Map/Naam.vbk".
  std::vector<SearchPlace> places;
  dos::DiskPath entry;
  for (int i = 0; i < config.subdirCount; ++i) {
    if (!SubdirEntryName(config.subdirNames[i].c_str(), entry)) continue;
    // Held open from the listing on: a folder renamed or replaced before a row is opened is still
    // the one whose lines the list shows. One that cannot be opened is kept by its path, so that
    // the search says what it could not read.
    dos::Folder folder;
    places.push_back(SearchPlace{folder.Open(entry) ? folder.Here() : entry,
                                 std::string(config.subdirNames[i].c_str()) + "/"});
  }
  SearchTexts(kit, config.printerType, places, nullptr);
}

void ShowInfo(Kit& kit) {
  ShowNoticeWaitKey(kit, kInfoTable);
}

KeyCode MainMenu(Kit& kit, Configuration& config, Session& session, KeywordTable& table) {
  MainMenuTable menu;
  if (!BuildMainMenu(kit, config, menu)) return key::kEscape;
  MarkMissingSubdirs(config, menu);
  int item = kInfoItem;
  for (;;) {
    // The menu stays on the screen under what its items open.
    bool menuUp = false;
    ScreenLayer screen(kit, [&] {
      ShowStatusMessage(kit, "Het hoofdmenu wordt geladen...");
      StatusLine(kit, kMainStatusLine);
      if (menuUp) DrawPopupMenu(kit, -1, -1, menu.rows.data(), item);
    });
    menuUp = true;
    KeyCode k = PopupMenu(kit, -1, -1, menu.rows.data(), item);
    if (k == key::kEscape) break;
    if (k != key::kEnter) continue;
    if (item == kInfoItem) {
      // The bar moves on to the next item.
      item = NextMenuItem(menu.rows.data(), kInfoItem);
      ShowInfo(kit);
    } else if (item == kConfigItem) {
      ConfigMenu(kit, config);
      // The configuration menu reads VINDBAK.CFG again, and it may have been edited by hand:
      // the items must be the names they enter.
      RebuildMainMenu(kit, config, menu);
    } else if (item >= kSubdirItem && item - kSubdirItem < config.subdirCount) {
      SubdirMenu(kit, config, session, table, item - kSubdirItem);
    } else if (item == kSearchAllItem) {
      SearchAllFolders(kit, config);
    }
  }
  return key::kEscape;
}
