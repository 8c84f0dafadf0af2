// Start-up and shutdown: screen, palette, configuration, banner, main menu, farewell.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/config.h"
#include "app/main_menu.h"
#include "app/state.h"
#include "app/subdir_menu.h"
#include "index/keyword_table.h"
#include "platform/dos_files.h"
#include "platform/names.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

bool SetProgramColours(Kit& kit, StartupPalettes& p) {
  if (DetectAdapter(kit) < 2) {
    // The kit's default colours and background stay.
    p.vgaPresent = 0;
    return false;
  }
  p.vgaPresent = 1;
  ReadPalette(kit, p.savedPalette);
  // The high bit of an attribute then gives a bright background instead of blinking.
  SetBlink(kit, false);
  ReadPalette(kit, p.programPalette);

  KitSettings& s = kit.settings;
  s.pickSelectColour = 0xE0;
  s.pickMarkColour = 0x3C;
  s.messageFrameColour = 0xE0;
  s.messageColour = 0xE0;
  s.messageTitleColour = 0xEC;
  s.menuSelectColour = 0xE0;
  s.menuSelectKeyColour = 0xE4;
  s.fieldEntryColour = 0x7C;
  s.fieldColour = 0x80;

  SetPaletteColour(p.programPalette, 3, 1, 24, 63);
  SetPaletteColour(p.programPalette, 12, 63, 0, 0);
  SetPaletteColour(p.programPalette, 14, 63, 63, 0);
  return true;
}

void PreparePalette(Kit& kit, StartupPalettes& p) {
  if (!SetProgramColours(kit, p)) return;
  FadePalette(kit, p.programPalette, 4);
  SetBackground(kit, 0x8F, ' ');
  p.blackPalette = Palette{};
  FadePalette(kit, p.blackPalette, 1);
}

void ShowBanner(Kit& kit, const StartupPalettes& p) {
  // The fade shows the frame alone; the word comes after it.
  bool lettered = false;
  ScreenLayer banner(kit, [&] {
    ClearScreen(kit);
    DrawFrame(kit, -1, -1, kit.screen.Columns() - 10, 9, kit.settings.statusColour,
              kit.settings.statusKeyColour);
    if (lettered) BigBanner(kit, -1, -1, kit.settings.statusKeyColour, "VINDBAK");
  });
  if (p.vgaPresent) FadePalette(kit, p.programPalette, 4);
  BigBanner(kit, -1, -1, kit.settings.statusKeyColour, "VINDBAK");
  lettered = true;
  // Stays until a key, a mouse button or about 2.7 seconds; the main menu draws over it.
  MessageBox(kit, nullptr, nullptr, 50);
}

namespace {
// What one run of the program holds from start to end.
struct RunState {
  Configuration config;
  Session session;
  KeywordTable table;
  StartupPalettes palettes;
};

// A first start outside the notes directory writes the default file there and offers only
// items that cannot be chosen; the screen cannot say why, so the shell is told afterwards where
// the file is and what goes in it. Empty when the file was not written now or a folder exists.
std::string FirstStartNote(const Configuration& config, const ConfigWrite& wrote) {
  if (!wrote.defaults) return {};
  dos::DiskPath entry;
  for (int i = 0; i < config.subdirCount; ++i)
    if (SubdirEntryName(config.subdirNames[i].c_str(), entry)) return {};
  std::string note =
      "vindbak: nieuw configuratiebestand: " +
      PrintableName((dos::CurrentDir() / dos::Resolve("VINDBAK.CFG")).Bytes()) +
      "\n"
      "vindbak: Geen van de mappen die erin staan, bestaat hier. Zet de namen van de\n"
      "vindbak: mappen met je notities in dat bestand (een per regel, hoogstens zes),\n"
      "vindbak: of start vindbak in de directory waar die mappen staan.\n";
  if (!wrote.invalidKeptAs.empty())
    note +=
        "vindbak: Het ongeldige bestand van daarvoor staat nu in " + wrote.invalidKeptAs + ".\n";
  return note;
}

}  // namespace

int RunVindbak(Kit& kit, int argc) {
  // On the heap: the keyword table is large.
  RunState* run = new (std::nothrow) RunState;
  if (!run) {
    std::fprintf(stderr, "vindbak: Geheugenprobleem!\n");
    return 1;
  }
  run->session.startDir = dos::CurrentDir();
  StartupPalettes& p = run->palettes;

  VideoStart(kit);
  SaveStartScreen(kit);
  PreparePalette(kit, p);
  // On VGA the palette is black now: the box is there, but not seen.
  ShowStatusMessage(kit, "Even de configuratie inlezen!");
  ConfigWrite wrote;
  ReadResult configRead = ReadConfig(run->config, kit.clock, &wrote);
  if (configRead.count > 0) {
    // A failure here must be seen: in the program's colours rather than in the dark, for its
    // whole time, and alone rather than over the status box.
    ClearScreen(kit);
    if (p.vgaPresent) FadePalette(kit, p.programPalette, 4);
    ShowMessages(kit, configRead);
  }
  std::string firstStartNote = FirstStartNote(run->config, wrote);
  if (argc <= 1)
    ShowBanner(kit, p);
  else if (p.vgaPresent)
    FadePalette(kit, p.programPalette, 1);
  MainMenu(kit, run->config, run->session, run->table);

  if (p.vgaPresent) {
    SetBlink(kit, true);
    FadePalette(kit, p.blackPalette, 1);
    RestoreStartScreen(kit);
    FadePalette(kit, p.savedPalette, 1);
  } else {
    RestoreStartScreen(kit);
  }
  SetBlink(kit, true);
  run->config.ReleaseNames();
  delete run;

  // Through stdio, not the kit: the shell's screen is back by now. NO_COLOR asks the shell's
  // lines to come without colour too.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && noColour[0])
    std::printf("\nTot een volgende keer!\n");
  else
    std::printf("\n\x1b[40;33;1mTot een volgende keer!\x1b[0m\n");
  std::fflush(stdout);
  if (!firstStartNote.empty()) std::fputs(firstStartNote.c_str(), stderr);
  return 0;
}
