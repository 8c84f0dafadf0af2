// The form that asks what to search for: in the viewer, and for the searches of the folders.
#pragma once
#include <string>

#include "ui/kit.h"

enum class SearchWhere : uint8_t { kText, kFolders };

// Asks for a search text, offering the last one of this run (kit.searchText). true after Enter on
// a text that holds something to search for; text and kit.searchText are then that text. Escape,
// or a text of blanks, changes nothing. The form's area is given back as it was.
bool AskSearchText(Kit& kit, SearchWhere where, std::string& text);
