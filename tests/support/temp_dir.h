// A temporary directory that is the current directory for a test's duration.
#pragma once
#include <string>

// A fresh directory under the system's temp folder, made current; the old current directory comes
// back and the directory is removed when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes bytes to a file under the directory (relative path), making directories as needed.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string path_, oldCwd_;
};
