// What the index tests share: a fixture with the program rig on the recording terminal in a
// temporary directory, and helpers for file times and the table's contents.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "index/index_file.h"
#include "index/screen_rig.h"
#include "platform/heap.h"
#include "support/recording_terminal.h"
#include "support/test_env.h"
#include "ui/kit.h"

using Entry = std::tuple<std::string, std::string, int>;  // keyword, file name, line

class IndexTest : public ::testing::Test, public ScreenRig<RecordingTerminal> {
 protected:
  void SetUp() override { VideoStart(kit); }
  void TearDown() override {
    heap::FailNth(0);
    dos::FailNthWrite(0, 0);
    table().Clear();
  }

  KeywordTable& Index() { return table(); }
  // How often the box "Bericht" with text waited for a key.
  int Messages(const std::string& text) const { return terminal.ReadsShowing(text); }
  int AllMessages() const { return terminal.ReadsShowing("Bericht"); }

  std::vector<Entry> Entries() {
    std::vector<Entry> v;
    for (int i = 0; i < Index().keywordCount; ++i) {
      const KeywordEntry& e = Index().table[i];
      v.emplace_back(e.keyword.c_str(), e.fileName.c_str(), e.line);
    }
    return v;
  }
  std::vector<std::string> ListLines() {
    std::vector<std::string> v;
    for (int i = 0; i < Index().keywordCount; ++i) v.push_back(Index().listLines[i].c_str());
    return v;
  }

  TempDir dir;
};

// VINDBAK.DAT as this program writes it: the form line, then what the old reader reads.
inline std::string Dat(const std::string& body) {
  return std::string(kIndexFormLine) + "\r\n" + body;
}

// Seconds since the epoch of a local date and time.
inline time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

inline void SetModified(const std::string& path, time_t seconds, long nanoseconds = 0) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline int64_t ModifiedNs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

inline int64_t ChangedNs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Returns once the file system stamps a change later than path's status-change time, so that a
// rename or move made now is seen as after it (the clock of a file system may step in ticks of
// some milliseconds). Waits on the stamps themselves, never on a time.
inline void PassChangeTimeOf(const std::string& path) {
  const int64_t mark = ChangedNs(path);
  const std::string probe = ".stempel";
  std::FILE* f = std::fopen(probe.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (int mode = 0600; ChangedNs(probe) <= mark; mode ^= 0100) chmod(probe.c_str(), mode);
  std::remove(probe.c_str());
}
