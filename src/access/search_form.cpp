/*
 * Lets the user edit a local copy of the last search text in a one-field form, and stores the
 * result only once it passes both checks.
 */
#include "access/search_form.h"

#include <cstdio>
#include <vector>

#include "search/search.h"

namespace {

constexpr int kFieldWidth = 40;
// A text may be longer than the field shows: it scrolls.
constexpr int kTextCapacity = 81;

const char* const kTextForm[] = {
    " Zoeken in de tekst ", " ", " Zoek naar: <a ", " ", "",
};
const char* const kFoldersForm[] = {
    " Zoeken in de teksten ",
    " ",
    " Zoek naar: <a ",
    " ",
    " Hoofdletters en accenten tellen niet mee. ",
    " ",
    "",
};

}  // namespace

bool AskSearchText(Kit& kit, SearchWhere where, std::string& text) {
  char buffer[kTextCapacity];
  // Cut to 80 bytes plus the terminating null if the kept text is longer.
  std::snprintf(buffer, sizeof buffer, "%s", kit.searchText.c_str());
  KeyCode k = FormDialog(kit, -1, -1, where == SearchWhere::kText ? kTextForm : kFoldersForm,
                         {FormField{buffer, kFieldWidth, kTextCapacity}});
  if (k != key::kEnter) return false;
  // Parsed before either assignment, so a refused entry leaves the earlier text to be offered
  // again.
  if (search::Query::Parse(buffer).Empty()) return false;
  kit.searchText = buffer;
  text = buffer;
  return true;
}
