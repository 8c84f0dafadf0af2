// PENDING: placeholder bodies while the editor is built (delete this file then).
#include "editor/editor.h"

KeyCode EditTextFile(Program&, int, int, int, int, int, const char*, const char*, int, StringTable) {
  return 0;
}
void EditFromList(Program&, char*) {}
