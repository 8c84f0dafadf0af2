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
  // The question stands above the bottom right corner, at every size of the screen.
  const MenuPlace place = [](const Kit& k) {
    return ScreenPoint{k.screen.Columns() - 12, k.screen.Rows() - 8};
  };
  WindowHandle saved;
  ScreenLayer layer(kit, [&] {
    saved = SaveScreen(kit);
    FillBackground(kit, 0, kit.screen.Rows() - 1, kit.screen.Columns(), 1);
  });
  int answer = kNo;
  bool first = true;  // the menu shown again must not cast a second shadow
  while (PopupMenu(kit, place, menu, answer, first) != key::kEnter) first = false;
  if (saved) RestoreScreen(kit, *saved);
  return answer == kYes;
}

bool AskYesNoAbout(Kit& kit, StringTable notice, const char* question) {
  WindowHandle saved;
  ScreenLayer layer(kit, [&] {
    saved = SaveScreen(kit);
    ShowNotice(kit, notice);
  });
  const bool answer = AskYesNo(kit, question);
  if (saved) RestoreScreen(kit, *saved);
  return answer;
}
