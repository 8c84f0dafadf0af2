// A screen-test rig for the application core: the program rig on the recording terminal, in a
// temporary directory that is the program's start directory.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/program_rig.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/screen.h"
#include "support/recording_terminal.h"
#include "support/test_env.h"
#include "ui/kit.h"

// A temporary current directory, the terminal, the kit and the program's state.
struct AppTest : ProgramRig<RecordingTerminal> {
  explicit AppTest(int adapter = 2) : ProgramRig(25, 80, adapter) {
    // The program starts in the temporary directory.
    session().startDir = dos::CurrentDir();
    // Where the program works is the folder its table is of, not the current directory.
    terminal.where = [this] {
      const dos::Folder& folder = table().folder;
      return (folder.IsOpen() ? folder.Path() : dos::CurrentDir()).Bytes();
    };
  }
  TempDir dir;

  void Start() { VideoStart(kit); }
  void Keys(std::initializer_list<KeyCode> keys) { terminal.PushKeys(keys); }
  // Replaces the configured names.
  void Names(std::initializer_list<const char*> names) {
    config().ReleaseNames();
    for (const char* n : names) config().subdirNames[config().subdirCount++].Assign(n);
  }
};

inline KeyCode Ch(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

// The attribute of the last cell of text on screen (past a hot key), or -1 when text is not there.
inline int AttrOf(const Screen& screen, const std::string& text) {
  for (int y = 0; y < screen.Rows(); ++y) {
    size_t at = RowText(screen, y).find(text);
    if (at != std::string::npos) return screen.At(static_cast<int>(at + text.size() - 1), y).attr;
  }
  return -1;
}

// The screen row (0-based) holding text in a '\n'-joined screen, or -1.
inline int RowOf(const std::string& screen, const std::string& text) {
  size_t at = screen.find(text);
  if (at == std::string::npos) return -1;
  int row = 0;
  for (size_t i = 0; i < at; ++i) row += screen[i] == '\n';
  return row;
}
