// The least a program on ncurses can be: set-up, one line of text, a key, the end. Its peak
// memory is the floor for our main menu.
#include <curses.h>

int main() {
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(0, 0, "bare-ncurses-ready");
  refresh();
  getch();
  endwin();
  return 0;
}
