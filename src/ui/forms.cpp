// The form dialog: a framed template with output and input fields.
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_lines.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace {
using kit_detail::Length;

struct Placed {
  int line, column;  // where the field's marker stands in the template
  FormField field;
  bool input;
};

struct InputState {
  int pos = 0, scroll = 0;
  bool fresh = true;  // nothing typed since the field became active: typing replaces the text
};

int MaxLength(const FormField& f) {
  int capacity = f.capacity > 0 ? f.capacity : f.width + 1;
  return capacity - 1;
}

// Keeps the cursor inside the field's cells; in a full field the cursor rests on the last
// character, since nothing can be typed behind it. An offered text, not yet touched, is shown
// from its start, so that a name that fills the field is seen whole.
int CursorColumn(const Placed& p, InputState& st) {
  int len = Length(p.field.buffer);
  int at = st.pos;
  int w = p.field.width > 0 ? p.field.width : 1;
  if (st.fresh) {
    st.scroll = 0;
    return len < w ? len : w - 1;
  }
  if (at == len && len >= MaxLength(p.field) && at > 0) --at;
  if (at < st.scroll) st.scroll = at;
  if (at >= st.scroll + w) st.scroll = at - w + 1;
  if (st.scroll < 0) st.scroll = 0;
  return at - st.scroll;
}

void DrawField(Kit& kit, int x, int y, const Placed& p, const InputState* st, bool active) {
  const KitSettings& s = kit.settings;
  const char* text = p.field.buffer ? p.field.buffer : "";
  if (!p.input) {
    PutPadded(kit, x + p.column, y + p.line, s.messageColour, text, p.field.width);
    return;
  }
  int scroll = st ? st->scroll : 0;
  if (scroll > Length(text)) scroll = Length(text);
  PutPadded(kit, x + p.column, y + p.line, active ? s.fieldEntryColour : s.fieldColour,
            text + scroll, p.field.width);
}
}  // namespace

KeyCode FormDialog(Kit& kit, int x, int y, StringTable form,
                   std::initializer_list<FormField> fields) {
  const KitSettings& s = kit.settings;
  int count = kit_detail::TableCount(form);
  const char* title = count > 0 ? form[0] : "";
  int lines = count > 0 ? count - 1 : 0;

  // Fields are handed in letter order: marker "<c" is the third field. A field takes the place of
  // its marker and of as many blanks after it as it needs: wider fields use the room the template
  // leaves them, narrower ones close the line up.
  std::vector<Placed> placed;
  std::vector<std::string> shown(static_cast<size_t>(lines));
  int w = Length(title);
  for (int line = 0; line < lines; ++line) {
    const char* text = form[line + 1];
    std::string& out = shown[static_cast<size_t>(line)];
    for (int i = 0; text[i];) {
      char mark = text[i], letter = text[i + 1];
      size_t index = static_cast<size_t>(letter - 'a');
      if ((mark == '<' || mark == '>') && letter >= 'a' && letter <= 'z' && index < fields.size()) {
        const FormField& f = fields.begin()[index];
        int width = f.width > 0 ? f.width : 0;
        placed.push_back(Placed{line, static_cast<int>(out.size()), f, mark == '<'});
        out.append(static_cast<size_t>(width), ' ');
        i += 2;
        for (int room = 2; room < width && text[i] == ' '; ++room) ++i;
        continue;
      }
      out.push_back(text[i++]);
    }
    if (static_cast<int>(out.size()) > w) w = static_cast<int>(out.size());
  }
  std::vector<int> inputs;  // indexes into placed, in the order the user moves through them
  for (size_t i = 0; i < placed.size(); ++i)
    if (placed[i].input && placed[i].field.buffer) inputs.push_back(static_cast<int>(i));
  std::vector<InputState> states(placed.size());
  for (int i : inputs) {
    states[i].pos = Length(placed[i].field.buffer);
    CursorColumn(placed[i], states[i]);
  }

  int active = 0;  // index into inputs
  auto drawInputs = [&] {
    for (size_t n = 0; n < inputs.size(); ++n)
      DrawField(kit, x, y, placed[inputs[n]], &states[inputs[n]], static_cast<int>(n) == active);
    if (inputs.empty()) {
      HideCursor(kit);
    } else {
      Placed& p = placed[inputs[active]];
      int col = CursorColumn(p, states[inputs[active]]);
      DrawField(kit, x, y, p, &states[inputs[active]], true);
      SetCursor(kit, x + p.column + col, y + p.line);
    }
  };
  const int givenX = x, givenY = y;
  WindowHandle saved;
  ScreenLayer layer(kit, [&] {
    x = kit_detail::CentreX(kit, givenX, w);
    y = kit_detail::CentreY(kit, givenY, lines);
    saved = OpenWindow(kit, x - 1, y - 1, w + 4, lines + 3);
    DrawFrame(kit, x, y, w, lines, s.messageFrameColour, s.messageColour);
    PutText(kit, x + (w - Length(title)) / 2, y - 1, s.messageTitleColour, title);
    for (int line = 0; line < lines; ++line)
      PutText(kit, x, y + line, s.messageColour, shown[static_cast<size_t>(line)].c_str());
    for (const Placed& p : placed)
      if (!(p.input && p.field.buffer)) DrawField(kit, x, y, p, nullptr, false);
    drawInputs();
  });

  KeyCode k = 0;
  for (;;) {
    drawInputs();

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
      if (active + 1 >= n) break;
      ++active;
      states[inputs[active]].fresh = true;
      continue;
    }
    if (n == 0) continue;
    if (k == key::kTab || k == key::kDown) {
      active = (active + 1) % n;
      states[inputs[active]].fresh = true;
      continue;
    }
    if (k == key::kUp || k == key::kShiftTab) {
      active = (active + n - 1) % n;
      states[inputs[active]].fresh = true;
      continue;
    }

    FormField& f = placed[inputs[active]].field;
    InputState& st = states[inputs[active]];
    int len = Length(f.buffer);
    if (st.pos > len) st.pos = len;
    if (kit_detail::IsPrintableKey(k)) {
      if (st.fresh) {
        f.buffer[0] = 0;
        len = 0;
        st.pos = 0;
        st.scroll = 0;
      }
      st.fresh = false;
      if (len < MaxLength(f)) {
        std::memmove(f.buffer + st.pos + 1, f.buffer + st.pos, len - st.pos + 1);
        f.buffer[st.pos++] = static_cast<char>(key::Character(k));
      }
      continue;
    }
    // Any editing or cursor key keeps the text: typing then inserts where the cursor is.
    st.fresh = false;
    switch (k) {
      case key::kLeft:
        if (st.pos > 0) --st.pos;
        break;
      case key::kRight:
        if (st.pos < len) ++st.pos;
        break;
      case key::kHome:
        st.pos = 0;
        break;
      case key::kEnd:
        st.pos = len;
        break;
      case key::kBackspace:
        if (st.pos > 0) {
          std::memmove(f.buffer + st.pos - 1, f.buffer + st.pos, len - st.pos + 1);
          --st.pos;
        }
        break;
      case key::kDelete:
        if (st.pos < len) std::memmove(f.buffer + st.pos, f.buffer + st.pos + 1, len - st.pos);
        break;
      default:
        break;
    }
  }

  for (int i : inputs) Trim(placed[i].field.buffer);
  if (saved) CloseWindow(kit, std::move(saved));
  HideCursor(kit);
  return k;
}
