// The form dialog's parts: the template laid out with its fields in place, and an input field
// edited by keys. Neither draws nor reads a key; FormDialog does both around them.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "ui/kit.h"

namespace form {

// A field of a laid-out form: where it stands (its template line, its column in the line shown)
// and whether the user types in it ("<" marks an input field, ">" an output field).
struct PlacedField {
  int line, column;
  FormField field;
  bool input;
};

struct FormLayout {
  const char* title = "";
  std::vector<std::string> lines;   // the template's lines with the fields' cells blank
  std::vector<PlacedField> fields;  // in the order of the template
  int width = 0;                    // of the widest line or the title
};

// Fields are handed in letter order: marker "<c" is the third field. A field takes the place of
// its marker and of as many blanks after it as it needs: wider fields use the room the template
// leaves them, narrower ones close the line up. A marker without its field stays text.
FormLayout LayOutForm(StringTable form, std::span<const FormField> fields);

// Where the user is in an input field.
struct FieldEdit {
  int pos = 0, scroll = 0;
  bool fresh = true;  // nothing typed since the field became active: typing replaces the text
};

// The longest text that can be typed into f.
int MaxLength(const FormField& f);
// The field's column of the cursor, scrolling the text so that the cursor stays inside the
// field's cells; in a full field the cursor rests on the last character, since nothing can be
// typed behind it. An offered text, not yet touched, is shown from its start, so that a name
// that fills the field is seen whole.
int CursorColumn(const FormField& f, FieldEdit& edit);
// Applies key k to the field's text: a printable character is typed (replacing a fresh text),
// Left, Right, Home, End move, Backspace and Delete take a character out. Any other key only
// keeps the text, so that typing then inserts where the cursor is.
void EditField(FormField& f, FieldEdit& edit, KeyCode k);

}  // namespace form
