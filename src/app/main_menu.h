#pragma once
#include <array>

#include "app/config.h"
#include "app/state.h"
#include "index/keyword_table.h"
#include "ui/kit.h"

// The whole program from start-up to shutdown on the given terminal; the exit status.
int RunVindbak(Kit& kit, int argc);
KeyCode MainMenu(Kit& kit, Configuration& config, Session& session, KeywordTable& table);
void ShowInfo(Kit& kit);
// The search in the notes of every configured folder that exists.
void SearchAllFolders(Kit& kit, const Configuration& config);
void PreparePalette(Kit& kit, StartupPalettes& palettes);
// The first steps of PreparePalette, without a fade: on VGA (true) the saved and the program's
// palettes read and made, blinking off and the kit's colours set.
bool SetProgramColours(Kit& kit, StartupPalettes& palettes);
void ShowBanner(Kit& kit, const StartupPalettes& palettes);

// The main menu's items; a subdirectory's is kSubdirItem + its index in the configuration.
enum MainMenuItem : int { kInfoItem = 1, kConfigItem, kSearchAllItem, kSubdirItem = 100 };
// The main menu's table: every string, the closing "" included, a heap copy owned here.
struct MainMenuTable {
  static constexpr int kCapacity = 25;
  std::array<HeapString, kCapacity> strings;
  std::array<MenuRow, kCapacity> rows{};  // what the kit reads
  int count = 0;  // strings allocated: 7 + 2 x subdirCount, and 2 for the search of
                  // them all where there are any
};
// Builds the rows for the names read at start-up; false (after "Geheugenprobleem!") when memory
// ran out, with nothing held.
bool BuildMainMenu(Kit& kit, const Configuration& config, MainMenuTable& menu);
// Makes the row of every subdirectory that cannot be entered an inactive row.
void MarkMissingSubdirs(const Configuration& config, MainMenuTable& menu);
// Builds the rows again for the names read last, and marks the missing subdirectories.
void RebuildMainMenu(Kit& kit, const Configuration& config, MainMenuTable& menu);
