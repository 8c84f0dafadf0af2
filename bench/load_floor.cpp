// The floor of entering a subdirectory whose index is current: the directory listed, every
// *.VBK looked at once (its stamp is what tells whether the index is still current) and
// VINDBAK.DAT read to its end, with nothing else done.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  DIR* d = opendir(dir);
  if (!d) {
    std::perror(dir);
    return 1;
  }
  int dfd = dirfd(d);
  long long stamps = 0;
  int notes = 0;
  while (dirent* e = readdir(d)) {
    if (fnmatch("*.[Vv][Bb][Kk]", e->d_name, 0) != 0) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, 0) != 0) continue;
    stamps += st.st_mtim.tv_nsec;
    ++notes;
  }
  static char buffer[64 * 1024];
  long bytes = 0;
  int fd = openat(dfd, "VINDBAK.DAT", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror("VINDBAK.DAT");
    return 1;
  }
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes += n;
  close(fd);
  closedir(d);
  std::printf("%d notes, %ld bytes, %lld\n", notes, bytes, stamps);
  return 0;
}
