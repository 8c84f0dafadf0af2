// PENDING: placeholder bodies so that the program links while the file layer is built; their real files replace this one (delete it then).
#include "platform/dos_files.h"

namespace dos {
// Lets callers link and run with no disk behind them: queries find nothing, while opening,
// reading, writing, renaming and deleting report failure or zero bytes. No call keeps state, so
// nothing carries over from one to the next.
std::vector<DirEntry> FindFiles(const char*, unsigned) { return {}; }
// The string is built straight from path, so path must not be null.
std::string ResolvePath(const char* path) { return path; }
bool Exists(const char*) { return false; }
bool IsRegularFile(const char*) { return false; }
bool IsDirectory(const char*) { return false; }
// Neither output argument is written; after false they hold what the caller put there.
bool GetStamp(const char*, DosStamp&, int64_t&) { return false; }
bool Delete(const char*) { return false; }
bool Rename(const char*, const char*) { return false; }
bool ChangeDir(const char*) { return false; }
std::string CurrentDir() { return "/"; }
DosStamp PackStamp(int, int, int, int, int, int) { return {}; }
bool File::Open(const char*, const char*) { return false; }
bool File::OpenReplace(const char*, bool) { return false; }
bool File::Commit() { return false; }
// The value EOF usually has, so a loop reading characters ends at once.
int File::GetChar() { return -1; }
size_t File::Read(void*, size_t) { return 0; }
bool File::Write(const void*, size_t) { return false; }
bool File::PutChar(int) { return false; }
bool File::WriteString(const char*) { return false; }
bool File::Printf(const char*, ...) { return false; }
bool File::Flush() { return false; }
bool File::Seek(int64_t) { return false; }
int64_t File::Tell() { return 0; }
int64_t File::Length() { return 0; }
bool File::Close() { return true; }
void FailNthWrite(long, int) {}
long WriteOperationCount() { return 0; }
}  // namespace dos

