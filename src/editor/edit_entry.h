// The editor's entry points: one file edited and saved, and F5 in the file list.
#pragma once
#include <cstdint>

#include "index/keyword_table.h"
#include "platform/disk_path.h"
#include "ui/kit.h"

// Edits one file; the KeyCode that ended the editing (F9, F10, Escape), or 0 when the editor cannot
// run or the text cannot be saved.
KeyCode EditTextFile(Kit& kit, int left, int top, int width, int height, int capacity,
                     const dos::DiskPath& fileName, const char* title, int tabSize,
                     StringTable statusLine);
// F5 in the file list: asks for the name, edits, and brings the table up to date. path is the
// list's chosen path as shown (kPathBufferSize bytes), chosen the note it is on disk; both name
// the note edited afterwards.
void EditFromList(Kit& kit, KeywordTable& table, char* path, dos::DiskPath& chosen);
