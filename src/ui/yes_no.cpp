#include "ui/yes_no.h"

#include <cstdio>

int16_t AskYesNo(Kit& kit, const char* question) {
  char title[14];
  std::snprintf(title, sizeof title, "*%s", question);
  const char* const menu[] = {title, "* ", "%   ~Nee  ", "* ", "%   ~Ja", "* ", ""};
  const int rows = kit.screen.Rows(), cols = kit.screen.Columns();

  WindowHandle saved = SaveScreen(kit);
  FillBackground(kit, 0, rows - 1, cols, 1);
  int choice = 0;
  bool first = true;  // the menu shown again must not cast a second shadow
  while (PopupMenu(kit, cols - 12, rows - 8, menu, choice, first) != key::kEnter) first = false;
  if (saved) RestoreScreen(kit, *saved);
  return choice == 4 ? 2 : 0;
}

int16_t AskYesNoAbout(Kit& kit, StringTable notice, const char* question) {
  WindowHandle saved = SaveScreen(kit);
  ShowNotice(kit, notice);
  int16_t answer = AskYesNo(kit, question);
  if (saved) RestoreScreen(kit, *saved);
  return answer;
}
