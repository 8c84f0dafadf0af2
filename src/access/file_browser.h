#pragma once
#include <cstdint>
#include <cstdio>

#include "index/keyword_table.h"
#include "platform/dos_files.h"
#include "ui/kit.h"

// The file-list loop of the submenu of subdirectory subdir, whose table F5 brings up to date; the
// viewer prints for printerType. path is its chosen-path buffer (kPathBufferSize bytes), as shown;
// chosen the note it names, on disk.
void BrowseTextFiles(Kit& kit, KeywordTable& table, const char* subdir, int printerType, char* path,
                     dos::DiskPath& chosen);
// Builds and shows one list of the notes of folder; the KeyCode that ended it, or 0 when there is
// nothing to show. The chosen note's path goes into path as shown and into chosenNote (when
// given) as on disk, in the folder.
KeyCode BrowseFiles(Kit& kit, const dos::Folder& folder, int x, int y, int rows, const char* title,
                    const char* pattern, char* path, dos::DiskPath* chosenNote = nullptr);
// Reads one line of text of a word-processor document from the current position: at most limit
// characters (buffer holds limit + 1), the word processor's codes skipped; never past the end.
void ReadDocumentLine(char* buffer, int limit, dos::File& file);
