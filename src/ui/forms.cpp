// The form dialog: a framed template with output and input fields. The template is laid out
// first, then drawn, then its input fields edited key by key until a key ends the form.
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_lines.h"
#include "ui/form_fields.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace form {

using kit_detail::Length;

// The first table entry is the title and the others are the lines, so an empty table gives an
// empty title and no lines. Text is copied character by character, and each known marker becomes a
// run of blanks. With a field of width 5, "<a" and up to three blanks after it turn into five
// blank cells, so what follows keeps its column.
FormLayout LayOutForm(StringTable form, std::span<const FormField> fields) {
  FormLayout layout;
  const int count = kit_detail::TableCount(form);
  layout.title = count > 0 ? form[0] : "";
  const int lines = count > 0 ? count - 1 : 0;
  layout.lines.resize(static_cast<size_t>(lines));
  layout.width = Length(layout.title);
  for (int line = 0; line < lines; ++line) {
    const char* text = form[line + 1];
    std::string& out = layout.lines[static_cast<size_t>(line)];
    for (int i = 0; text[i];) {
      char mark = text[i], letter = text[i + 1];
      // A letter below 'a' wraps to a huge index here, but the test below turns it down. Reading
      // text[i + 1] stays inside the string, since at worst it is the terminator.
      size_t index = static_cast<size_t>(letter - 'a');
      if ((mark == '<' || mark == '>') && letter >= 'a' && letter <= 'z' && index < fields.size()) {
        const FormField& f = fields[index];
        int width = f.width > 0 ? f.width : 0;
        // The column comes from the output and not from i, because earlier fields may have moved
        // the rest of the line.
        layout.fields.push_back(PlacedField{line, static_cast<int>(out.size()), f, mark == '<'});
        out.append(static_cast<size_t>(width), ' ');
        i += 2;
        // The marker itself counts for two cells, hence the start at 2. The first character that
        // is not a blank ends the loop, so text is pushed right and never swallowed.
        for (int room = 2; room < width && text[i] == ' '; ++room) ++i;
        continue;
      }
      out.push_back(text[i++]);
    }
    if (static_cast<int>(out.size()) > layout.width) layout.width = static_cast<int>(out.size());
  }
  return layout;
}

int MaxLength(const FormField& f) {
  // A capacity counts the terminator. Without one, a field of width 8 takes 8 characters.
  int capacity = f.capacity > 0 ? f.capacity : f.width + 1;
  return capacity - 1;
}

int CursorColumn(const FormField& f, FieldEdit& edit) {
  int len = Length(f.buffer);
  int at = edit.pos;
  int w = f.width > 0 ? f.width : 1;
  if (edit.fresh) {
    edit.scroll = 0;
    return len < w ? len : w - 1;
  }
  // Only the local position steps back; edit.pos stays at the end, so Backspace still removes the
  // last character. With width 8 and 8 characters the column is 7; without this step the text
  // would scroll by one and hide its first character.
  if (at == len && len >= MaxLength(f) && at > 0) --at;
  if (at < edit.scroll) edit.scroll = at;
  // With 5 cells, scroll 0 and position 7, scroll becomes 3 and the cursor stands in column 4, the
  // last cell.
  if (at >= edit.scroll + w) edit.scroll = at - w + 1;
  if (edit.scroll < 0) edit.scroll = 0;
  return at - edit.scroll;
}

void EditField(FormField& f, FieldEdit& edit, KeyCode k) {
  int len = Length(f.buffer);
  if (edit.pos > len) edit.pos = len;
  if (kit_detail::IsPrintableKey(k)) {
    if (edit.fresh) {
      f.buffer[0] = 0;
      len = 0;
      edit.pos = 0;
      edit.scroll = 0;
    }
    edit.fresh = false;
    // In a full field the key is used up without changing the text.
    if (len < MaxLength(f)) {
      // The count includes the terminator: typing c at position 2 of "abd" moves two bytes and
      // gives "abcd".
      std::memmove(f.buffer + edit.pos + 1, f.buffer + edit.pos, len - edit.pos + 1);
      f.buffer[edit.pos++] = static_cast<char>(key::Character(k));
    }
    return;
  }
  edit.fresh = false;
  switch (k) {
    case key::kLeft:
      if (edit.pos > 0) --edit.pos;
      break;
    case key::kRight:
      if (edit.pos < len) ++edit.pos;
      break;
    case key::kHome:
      edit.pos = 0;
      break;
    case key::kEnd:
      edit.pos = len;
      break;
    case key::kBackspace:
      if (edit.pos > 0) {
        std::memmove(f.buffer + edit.pos - 1, f.buffer + edit.pos, len - edit.pos + 1);
        --edit.pos;
      }
      break;
    case key::kDelete:
      if (edit.pos < len)
        std::memmove(f.buffer + edit.pos, f.buffer + edit.pos + 1, len - edit.pos);
      break;
    default:
      break;
  }
}

}  // namespace form

namespace {

using form::FieldEdit;
using form::FormLayout;
using form::PlacedField;
using kit_detail::Length;

void DrawField(Kit& kit, int x, int y, const PlacedField& p, const FieldEdit* edit, bool active) {
  const KitSettings& s = kit.settings;
  const char* text = p.field.buffer ? p.field.buffer : "";
  if (!p.input) {
    PutPadded(kit, x + p.column, y + p.line, s.messageColour, text, p.field.width);
    return;
  }
  int scroll = edit ? edit->scroll : 0;
  // Keeps text + scroll inside the string when the text is shorter than the scroll.
  if (scroll > Length(text)) scroll = Length(text);
  PutPadded(kit, x + p.column, y + p.line, active ? s.fieldEntryColour : s.fieldColour,
            text + scroll, p.field.width);
}

// The frame, the title and the template's lines with the output fields, at x, y inside the
// frame; the input fields are drawn as they are edited.
void DrawForm(Kit& kit, int x, int y, const FormLayout& layout) {
  const KitSettings& s = kit.settings;
  const int lines = static_cast<int>(layout.lines.size());
  DrawFrame(kit, x, y, layout.width, lines, s.messageFrameColour, s.messageColour);
  PutText(kit, x + (layout.width - Length(layout.title)) / 2, y - 1, s.messageTitleColour,
          layout.title);
  for (int line = 0; line < lines; ++line)
    PutText(kit, x, y + line, s.messageColour, layout.lines[static_cast<size_t>(line)].c_str());
  // These come after the lines, whose blanks would wipe them out. An input field without a buffer
  // is drawn here, since FormDialog never lets it be edited.
  for (const PlacedField& p : layout.fields)
    if (!p.input || !p.field.buffer) DrawField(kit, x, y, p, nullptr, false);
}

// The input fields, the active one in its colour with the cursor in it.
void DrawInputFields(Kit& kit, int x, int y, const FormLayout& layout,
                     const std::vector<int>& inputs, std::vector<FieldEdit>& edits, int active) {
  for (size_t n = 0; n < inputs.size(); ++n)
    DrawField(kit, x, y, layout.fields[static_cast<size_t>(inputs[n])],
              &edits[static_cast<size_t>(inputs[n])], static_cast<int>(n) == active);
  // With no input fields, active would index an empty vector below.
  if (inputs.empty()) {
    HideCursor(kit);
    return;
  }
  const auto at = static_cast<size_t>(inputs[static_cast<size_t>(active)]);
  const PlacedField& p = layout.fields[at];
  int col = form::CursorColumn(p.field, edits[at]);
  // CursorColumn may just have changed the scroll, so the active field is drawn again to match its
  // cursor.
  DrawField(kit, x, y, p, &edits[at], true);
  SetCursor(kit, x + p.column + col, y + p.line);
}

}  // namespace

// Typing goes straight into the callers' buffers, and Escape does not restore them: the returned
// key tells how the form ended.
KeyCode FormDialog(Kit& kit, int x, int y, StringTable form,
                   std::initializer_list<FormField> fields) {
  FormLayout layout =
      form::LayOutForm(form, std::span<const FormField>(fields.begin(), fields.size()));
  const int lines = static_cast<int>(layout.lines.size());
  std::vector<int> inputs;  // indexes into the fields, in the order the user moves through them
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].input && layout.fields[i].field.buffer)
      inputs.push_back(static_cast<int>(i));
  // One entry per field, not per input, so the active one is always edits[inputs[active]].
  std::vector<FieldEdit> edits(layout.fields.size());
  for (int i : inputs) {
    edits[i].pos = Length(layout.fields[i].field.buffer);
    form::CursorColumn(layout.fields[i].field, edits[i]);
  }

  int active = 0;  // index into inputs
  // The lambda overwrites x and y, so each run must centre from the position the caller gave.
  const int givenX = x, givenY = y;
  WindowHandle saved;
  ScreenLayer window(kit, [&] {
    x = kit_detail::CentreX(kit, givenX, layout.width);
    y = kit_detail::CentreY(kit, givenY, lines);
    saved = OpenWindow(kit, x - 1, y - 1, layout.width + 4, lines + 3);
    DrawForm(kit, x, y, layout);
    DrawInputFields(kit, x, y, layout, inputs, edits, active);
  });
  KeyCode k = 0;
  for (;;) {
    DrawInputFields(kit, x, y, layout, inputs, edits, active);
    {
      // A paste types its printable characters into the field; it never moves on or submits.
      PasteTargetGuard paste(kit.terminal, PasteTarget::kField);
      k = ReadKey(kit);
    }
    if (k == key::kEscape || k == key::kPgUp || k == key::kPgDn ||
        (k >= key::kF1 && k <= key::kF10))
      break;
    if (k == key::kClick) continue;  // a form has no rows to choose
    int n = static_cast<int>(inputs.size());
    if (k == key::kEnter) {
      // With three inputs, Enter moves from 0 to 1 to 2 and then ends the form; with one or none
      // it ends at once.
      if (active + 1 >= n) break;
      ++active;
      edits[inputs[active]].fresh = true;
      continue;
    }
    // Guards the remainders by n and the indexing below.
    if (n == 0) continue;
    if (k == key::kTab || k == key::kDown) {
      active = (active + 1) % n;
      edits[inputs[active]].fresh = true;
      continue;
    }
    if (k == key::kUp || k == key::kShiftTab) {
      // Adding n keeps the value from going negative: from 0 of 3 it gives 2, the last field.
      active = (active + n - 1) % n;
      edits[inputs[active]].fresh = true;
      continue;
    }
    form::EditField(layout.fields[inputs[active]].field, edits[inputs[active]], k);
  }

  // Runs whichever key ended the form.
  for (int i : inputs) Trim(layout.fields[i].field.buffer);
  if (saved) CloseWindow(kit, std::move(saved));
  HideCursor(kit);
  return k;
}
