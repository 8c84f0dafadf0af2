// The editor's key loop and display, and its key help.
#pragma once
#include "editor/text_buffer.h"
#include "ui/kit.h"

// The editing loop in its framed window, on a text loaded into s (an empty text gets one empty
// line). Ends with F9 (0x4300), F10 (0x4400) or Escape (0x011B). With resume the cursor, the
// change mark and a line still being edited are kept, as after a save that failed.
KeyCode RunEditor(Kit& kit, EditorState& s, const char* title, StringTable statusLine,
                  bool resume = false);

// Draws the editor's window of s again whole for the screen's size now (a terminal that changed
// size): as many text rows as leave `below` rows under its frame, the cursor kept in view.
void DrawEditorAgain(Kit& kit, EditorState& s, const char* title, StringTable statusLine,
                     int below);

// The F1 overview of the editor's keys; any key closes it and the screen comes back as it was.
extern const char* const kKeyHelpTable[];
void ShowKeyHelp(Kit& kit);
