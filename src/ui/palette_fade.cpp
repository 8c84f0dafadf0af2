// The VGA palette: reading, setting one text colour, and fading.
#include "ui/kit.h"

void ReadPalette(Kit& kit, Palette& p) {
  kit.terminal.ReadPalette(p);
}

void SetPaletteColour(Palette& p, int colour, uint8_t r, uint8_t g, uint8_t b) {
  if (colour < 0 || colour >= static_cast<int>(vga::kColourRegister.size())) return;
  p.rgb[vga::kColourRegister[colour]] = {r, g, b};
}

void FadePalette(Kit& kit, const Palette& target, int step) {
  if (kit.terminalRestored) {
    // The shell's screen is back, in the terminal's own colours: steps would only be a pause
    // nobody sees. The adapter gets the target at once.
    kit.current = target;
    kit.terminal.WritePalette(kit.current);
    return;
  }
  if (kit.current == target) {
    // Nothing would change on the way: no steps to wait through.
    kit.terminal.WritePalette(kit.current);
    Present(kit);
    return;
  }
  if (step < 1) step = 1;
  const int passes = (64 + step - 1) / step;
  // Retraces are counted from the start, so that the fade keeps 70 steps a second even when
  // writing the palette takes a while.
  const int64_t start = kit.clock.Millis();
  for (int pass = 1; pass <= passes; ++pass) {
    for (size_t reg = 0; reg < target.rgb.size(); ++reg) {
      for (int c = 0; c < 3; ++c) {
        int now = kit.current.rgb[reg][c], want = target.rgb[reg][c];
        if (now < want)
          now = now + step < want ? now + step : want;
        else if (now > want)
          now = now - step > want ? now - step : want;
        kit.current.rgb[reg][c] = static_cast<uint8_t>(now);
      }
    }
    kit.terminal.WritePalette(kit.current);
    Present(kit);
    int64_t due = start + pass * 1000 / 70;
    int64_t wait = due - kit.clock.Millis();
    if (wait > 0) kit.clock.Sleep(wait);
  }
  kit.current = target;
  kit.terminal.WritePalette(kit.current);
  Present(kit);
}
