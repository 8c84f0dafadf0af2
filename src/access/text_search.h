// The search in the texts of a folder, or of every folder: the form, a window that shows how far
// it is, and the list of the lines found, each opened in the viewer with the search standing.
#pragma once
#include <string>
#include <vector>

#include "platform/disk_path.h"
#include "ui/kit.h"

struct SearchPlace {
  dos::DiskPath folder;  // the folder's notes are searched: an open folder's Here(), or a path
  std::string shown;     // what the list puts before the notes' names: "" or "Map/"
};

// Searches the notes of places for a text the user gives; Escape in the list ends it. subdir,
// when given, is the title of the folder's screens. Nothing is written.
void SearchTexts(Kit& kit, int printerType, const std::vector<SearchPlace>& places,
                 const char* subdir);
