// Extended attributes read whole, compared and set on the new file; the access list is one of
// them, so no access-list library is needed.
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace dos {
namespace {

bool gRefuseAttributes = false;

bool NotSupported(int e) {
  return e == ENOTSUP || e == EOPNOTSUPP;
}

// Calls fill(buffer, size) until the buffer holds the whole answer (an attribute may grow
// between the size asked and the read); false with errno set.
template <typename Fill>
bool ReadWhole(std::string& out, Fill fill) {
  for (int tries = 0; tries < 8; ++tries) {
    ssize_t size = fill(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t n = fill(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  errno = ERANGE;
  return false;
}

// The names of a list as flistxattr gives it: each ended by a NUL.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) names.emplace_back(list, at, end - at);
    at = end + 1;
  }
  return names;
}

// A default access list belongs to folders: a file never has one to carry.
bool Carried(const std::string& name) {
  return name != "system.posix_acl_default";
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names of fd's attributes; none where its file system keeps none.
bool ListOf(int fd, std::vector<std::string>& names) {
  std::string list;
  if (!ReadWhole(list, [&](char* b, size_t n) { return flistxattr(fd, b, n); })) {
    if (!NotSupported(errno)) return false;
    list.clear();
  }
  names = Names(list);
  return true;
}

bool CopyBetween(int from, int to) {
  std::vector<std::string> wanted, had;
  if (!ListOf(from, wanted) || !ListOf(to, had)) return false;
  for (const std::string& name : had)
    if (Carried(name) && !Has(wanted, name) && fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA)
      return false;
  std::string value, present;
  for (const std::string& name : wanted) {
    if (!Carried(name)) continue;
    if (!ReadWhole(value, [&](char* b, size_t n) { return fgetxattr(from, name.c_str(), b, n); })) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    // An equal value (a security label the folder gave the new file too) is not set again: that
    // could need a privilege the user lacks.
    if (Has(had, name) &&
        ReadWhole(present, [&](char* b, size_t n) { return fgetxattr(to, name.c_str(), b, n); }) &&
        present == value)
      continue;
    if (gRefuseAttributes) {
      errno = EPERM;
      return false;
    }
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

bool CopyAttributes(const DiskPath& from, int to) {
  const int old = openat(from.BaseFd(), from.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) return false;
  const bool copied = CopyBetween(old, to);
  const int why = errno;
  close(old);
  errno = why;
  return copied;
}

void RefuseAttributes(bool refuse) {
  gRefuseAttributes = refuse;
}

}  // namespace dos
