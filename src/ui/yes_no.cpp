#include "ui/yes_no.h"

#include <cstdio>

namespace {
enum Answer : int { kNo = 1, kYes };
}  // namespace

bool AskYesNo(Kit& kit, const char* question) {
  char title[14];
  std::snprintf(title, sizeof title, "*%s", question);
  const MenuRow menu[] = {{title}, {"* "}, {"%   ~Nee  ", kNo}, {"* "}, {"%   ~Ja", kYes},
                          {"* "},  {""}};
  const int rows = kit.screen.Rows(), cols = kit.screen.Columns();

  WindowHandle saved = SaveScreen(kit);
  FillBackground(kit, 0, rows - 1, cols, 1);
  int answer = kNo;
  bool first = true;  // the menu shown again must not cast a second shadow
  while (PopupMenu(kit, cols - 12, rows - 8, menu, answer, first) != key::kEnter) first = false;
  if (saved) RestoreScreen(kit, *saved);
  return answer == kYes;
}

bool AskYesNoAbout(Kit& kit, StringTable notice, const char* question) {
  WindowHandle saved = SaveScreen(kit);
  ShowNotice(kit, notice);
  const bool answer = AskYesNo(kit, question);
  if (saved) RestoreScreen(kit, *saved);
  return answer;
}
