// The editor's key loop and display, and its key help.
#pragma once
#include "editor/text_buffer.h"
#include "ui/kit.h"

// The editing loop in its framed window, on a text loaded into s (an empty text gets one empty
// line). Ends with F9 (0x4300), F10 (0x4400) or Escape (0x011B). With resume the cursor, the
// change mark and a line still being edited are kept, as after a save that failed.
KeyCode RunEditor(Kit& kit, EditorState& s, const char* title, StringTable statusLine,
                  bool resume = false);

// The F1 overview of the editor's keys; any key closes it and the screen comes back as it was.
extern const char* const kKeyHelpTable[];
void ShowKeyHelp(Kit& kit);
