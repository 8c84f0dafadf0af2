// Running a piece of a test as user nobody, for what only an ordinary user meets: a sticky folder
// that keeps another user's entry, an attribute only root may set. The test itself runs as root.
#pragma once
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline constexpr uid_t kNobodyId = 65534;

// Runs what in a child process as nobody (no groups); its answer is the child's exit status.
// false also where the child could not be made or become nobody.
inline bool AsNobody(const std::function<bool()>& what) {
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = setgroups(0, nullptr) == 0 && setresgid(kNobodyId, kNobodyId, kNobodyId) == 0 &&
                    setresuid(kNobodyId, kNobodyId, kNobodyId) == 0 && what();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}
