// The read floor of the index: every *.VBK of a directory opened, read to its end and closed,
// with nothing else done. No program that reads the notes can be faster than this process.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  DIR* d = opendir(dir);
  if (!d) {
    std::perror(dir);
    return 1;
  }
  static char buffer[64 * 1024];
  long bytes = 0;
  int dfd = dirfd(d);
  while (dirent* e = readdir(d)) {
    if (fnmatch("*.[Vv][Bb][Kk]", e->d_name, 0) != 0) continue;
    int fd = openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes += n;
    close(fd);
  }
  closedir(d);
  std::printf("%ld\n", bytes);
  return 0;
}
