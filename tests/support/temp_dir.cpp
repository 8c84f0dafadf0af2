/*
 * Gives a test a folder of its own by moving the whole process into it. The constructor notes the
 * old current directory before it changes it, and the destructor goes back there before it removes
 * anything.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TempDir::TempDir() {
  oldCwd_ = fs::current_path().string();
  std::string tmpl = (fs::temp_directory_path() / "vindbak-test-XXXXXX").string();
  // mkdtemp fills in the X's in tmpl's own buffer and returns a pointer to it.
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
  fs::current_path(path_);
}

TempDir::~TempDir() {
  // With ec these calls report a failure instead of throwing, which would end the program here.
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
  // Read-only directories made by a test must not keep their contents from being removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The walk above does not visit path_ itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A missing file reads as "", like an empty one; Exists tells them apart.
std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / relative);
}
