/* The one way bench/compare runs a program, ours and its peers alike: started by this small
 * process (in an 80 x 25 pseudo-terminal, or without a terminal), fed keys and read until a
 * marker shows, with the clock read here and nowhere else. Keeping the harness out of the timed
 * span matters: a Python fork and /usr/bin/time cost more than a small program's whole start.
 *
 *   vindbak-pty-drive [-C DIR] [-t] [-q MS] STEP... -- PROGRAM [ARG...]
 *
 * The clock starts just before the fork. Steps (keys take C escapes: \r \e \xNN \\):
 *   s:KEYS          write keys; the clock starts again
 *   w:LABEL:M1|M2   read until every marker is in the text shown since the clock started
 *                   (escape sequences, control bytes and blanks left out); LABEL: elapsed ns
 *   f:LABEL:KEYS    write keys; LABEL: ns to the first byte of the answer
 *   b:LABEL:KEYS    write keys; LABEL: bytes of the answer, until quiet for -q ms (150)
 *   d               read until quiet
 *   m               "hwm KB" and "children N" now (see x:), for a road whose last keys end it
 *   x:KEYS          write keys, wait for the end; "rss KB" (peak resident size as wait4 gives
 *                   it, which counts reaped children too), and before the keys "hwm KB" (the
 *                   program's own peak, VmHWM) and "children N" (processes it has started and
 *                   not yet reaped, or that are still running)
 * With -t the program runs without a terminal (stdin and stdout /dev/null) and only to its end:
 * "total ns" and "rss KB". Lines go to stdout as "LABEL VALUE"; a failure goes to stderr, with
 * exit status 1. "fork_rss KB" is this process's resident size at the fork: a child's peak
 * counts what it inherited until its exec, so a program's figure is its own only above that.
 * VINDBAK_DRIVE_TRACE=FILE keeps every byte the program wrote, for a look at a failing road. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kRows = 25, kColumns = 80, kTimeoutMs = 10000, kMaxMarkers = 8 };

static int masterFd = -1;
static pid_t child = -1;
static int quietMs = 150;
static long long clockStart;
static FILE* trace; /* everything the program wrote, when VINDBAK_DRIVE_TRACE names a file */

/* Everything shown since the clock started, escape sequences and blanks left out. */
static char* shown;
static size_t shownLength, shownCapacity;
static int filterState; /* 0 text, 1 after ESC, 2 CSI, 3 OSC, 4 OSC after ESC, 5 designator */

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void Fail(const char* what) {
  fprintf(stderr, "pty-drive: %s\n", what);
  if (child > 0) kill(child, SIGKILL);
  exit(1);
}

static void Keep(unsigned char c) {
  if (shownLength + 1 >= shownCapacity) {
    shownCapacity = shownCapacity ? shownCapacity * 2 : 65536;
    shown = realloc(shown, shownCapacity);
    if (!shown) Fail("out of memory");
  }
  shown[shownLength++] = (char)c;
  shown[shownLength] = 0;
}

static void Filter(const unsigned char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = data[i];
    switch (filterState) {
      case 0:
        if (c == 0x1b)
          filterState = 1;
        else if (c > 0x20 && c != 0x7f)
          Keep(c);
        break;
      case 1:
        if (c == '[')
          filterState = 2;
        else if (c == ']')
          filterState = 3;
        else if (c == '(' || c == ')' || c == '*' || c == '+')
          filterState = 5;
        else
          filterState = 0;
        break;
      case 2:
        if (c >= 0x40 && c <= 0x7e) filterState = 0;
        break;
      case 3:
        if (c == 0x07)
          filterState = 0;
        else if (c == 0x1b)
          filterState = 4;
        break;
      case 4:
        filterState = c == '\\' ? 0 : 3;
        break;
      default:
        filterState = 0;
        break;
    }
  }
}

/* Reads what is there within timeoutMs; the byte count, 0 when nothing came, -1 at the end. */
static ssize_t ReadSome(int timeoutMs) {
  static unsigned char buffer[65536];
  struct pollfd p = {masterFd, POLLIN, 0};
  int r;
  do r = poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  if (r < 0) Fail("poll failed");
  if (r == 0) return 0;
  ssize_t n = read(masterFd, buffer, sizeof buffer);
  if (n < 0 && errno == EIO) return -1; /* the other side is closed */
  if (n < 0) Fail("read failed");
  if (n == 0) return -1;
  if (trace) fwrite(buffer, 1, (size_t)n, trace);
  Filter(buffer, (size_t)n);
  return n;
}

static size_t Unescape(const char* in, char* out) {
  size_t n = 0;
  while (*in) {
    if (*in != '\\' || !in[1]) {
      out[n++] = *in++;
      continue;
    }
    ++in;
    char c = *in++;
    if (c == 'r')
      out[n++] = '\r';
    else if (c == 'n')
      out[n++] = '\n';
    else if (c == 'e')
      out[n++] = 0x1b;
    else if (c == 'x' && in[0] && in[1]) {
      char hex[3] = {in[0], in[1], 0};
      out[n++] = (char)strtol(hex, NULL, 16);
      in += 2;
    } else
      out[n++] = c;
  }
  return n;
}

static void Send(const char* keys) {
  char bytes[4096];
  size_t n = Unescape(keys, bytes);
  if (write(masterFd, bytes, n) != (ssize_t)n) Fail("write failed");
}

static void Restart(void) {
  clockStart = Now();
  shownLength = 0;
  if (shown) shown[0] = 0;
}

/* LABEL:REST splits into label and rest; the label may be empty. */
static const char* Split(char* arg, const char** label) {
  char* colon = strchr(arg, ':');
  if (!colon) Fail("a step needs LABEL:...");
  *colon = 0;
  *label = arg;
  return colon + 1;
}

static void WaitFor(const char* label, char* markers) {
  char* list[kMaxMarkers];
  int count = 0;
  for (char* m = strtok(markers, "|"); m && count < kMaxMarkers; m = strtok(NULL, "|"))
    list[count++] = m;
  long long deadline = Now() + (long long)kTimeoutMs * 1000000LL;
  for (;;) {
    int all = 1;
    for (int i = 0; i < count && all; ++i)
      if (!shown || !strstr(shown, list[i])) all = 0;
    if (all) break;
    long long left = (deadline - Now()) / 1000000LL;
    if (left <= 0) {
      fprintf(stderr, "pty-drive: no '%s' on the screen; it showed '%.300s'\n", list[0],
              shown && shownLength > 300 ? shown + shownLength - 300 : (shown ? shown : ""));
      Fail("marker missing");
    }
    if (ReadSome((int)left) < 0) Fail("the program ended before its marker");
  }
  if (*label) printf("%s %lld\n", label, Now() - clockStart);
}

static void Drain(void) {
  while (ReadSome(quietMs) > 0) {
  }
}

static long ReapPeak(int waitMs) {
  long long deadline = Now() + (long long)waitMs * 1000000LL;
  for (;;) {
    int status;
    struct rusage usage;
    pid_t r = wait4(child, &status, WNOHANG, &usage);
    if (r == child) {
      child = -1;
      return usage.ru_maxrss;
    }
    if (Now() >= deadline) Fail("the program did not end");
    if (masterFd >= 0) {
      if (ReadSome(20) < 0) {
        /* Closed: the end is near; wait for it. */
        r = wait4(child, &status, 0, &usage);
        child = -1;
        return usage.ru_maxrss;
      }
    } else {
      usleep(1000);
    }
  }
}

/* A field in KB of /proc/PID/status ("self" for this process), or -1. */
static long StatusKb(const char* pid, const char* field) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%s/status", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t n = strlen(field);
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, field, n) && line[n] == ':') kb = atol(line + n + 1);
  fclose(f);
  return kb;
}

/* VmRSS of this process, in KB. */
static long ResidentKb(void) { return StatusKb("self", "VmRSS"); }

/* The child's own peak resident size (VmHWM, in KB): unlike wait4's ru_maxrss it leaves out
 * the children it started and reaped (a shell that less starts for :e, say). */
static long ChildPeakKb(void) {
  char pid[32];
  snprintf(pid, sizeof pid, "%d", (int)child);
  return StatusKb(pid, "VmHWM");
}

/* The child's page faults so far (minor and major, /proc/PID/stat), or -1: each is a page the
 * kernel mapped in for it, so the count follows the code and data it touched. */
static long ChildFaults(void) {
  char path[64], text[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)child);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = 0;
  const char* p = strrchr(text, ')'); /* the name before it may hold anything */
  long minor = -1, major = -1;
  if (!p || sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %ld %*u %ld", &minor, &major) != 2)
    return -1;
  return minor + major;
}

/* How many processes name the child as their parent right now (its unreaped children too). */
static int ChildCount(void) {
  char path[96];
  snprintf(path, sizeof path, "/proc/%d/task/%d/children", (int)child, (int)child);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  int count = 0, c, inWord = 0;
  while ((c = fgetc(f)) != EOF) {
    if (c == ' ' || c == '\n')
      inWord = 0;
    else if (!inWord)
      inWord = 1, ++count;
  }
  fclose(f);
  return count;
}

int main(int argc, char** argv) {
  const char* dir = NULL;
  int noTerminal = 0;
  int first = 1;
  while (first < argc && argv[first][0] == '-' && argv[first][1] != '-') {
    if (!strcmp(argv[first], "-C") && first + 1 < argc)
      dir = argv[++first];
    else if (!strcmp(argv[first], "-t"))
      noTerminal = 1;
    else if (!strcmp(argv[first], "-q") && first + 1 < argc)
      quietMs = atoi(argv[++first]);
    else
      Fail("usage: vindbak-pty-drive [-C DIR] [-t] [-q MS] STEP... -- PROGRAM [ARG...]");
    ++first;
  }
  int dash = first;
  while (dash < argc && strcmp(argv[dash], "--")) ++dash;
  if (dash + 1 >= argc) Fail("no program after --");
  char** program = argv + dash + 1;
  signal(SIGPIPE, SIG_IGN);
  if (getenv("VINDBAK_DRIVE_TRACE")) trace = fopen(getenv("VINDBAK_DRIVE_TRACE"), "w");
  Keep(' '); /* the buffer's first block, so that the child inherits what the driver will hold */
  Restart();
  long forkRss = ResidentKb();

  clockStart = Now();
  if (noTerminal) {
    child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      if (dir && chdir(dir) != 0) _exit(126);
      execvp(program[0], program);
      _exit(127);
    }
    if (child < 0) Fail("fork failed");
    int status;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) Fail("wait failed");
    long long total = Now() - clockStart;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the program failed");
    printf("total %lld\nrss %ld\n", total, usage.ru_maxrss);
  } else {
    struct winsize size = {kRows, kColumns, 0, 0};
    child = forkpty(&masterFd, NULL, NULL, &size);
    if (child == 0) {
      if (dir && chdir(dir) != 0) _exit(126);
      execvp(program[0], program);
      _exit(127);
    }
    if (child < 0) Fail("forkpty failed");
    for (int i = first; i < dash; ++i) {
      char* step = argv[i];
      const char* label;
      if (step[0] == 'd' && !step[1]) {
        Drain();
        continue;
      }
      if (step[0] == 'm' && !step[1]) {
        printf("hwm %ld\nfaults %ld\nchildren %d\n", ChildPeakKb(), ChildFaults(), ChildCount());
        continue;
      }
      if (!step[0] || step[1] != ':') Fail("unknown step");
      char* rest = step + 2;
      switch (step[0]) {
        case 's':
          Send(rest);
          Restart();
          break;
        case 'w':
          rest = (char*)Split(rest, &label);
          WaitFor(label, rest);
          break;
        case 'f': {
          rest = (char*)Split(rest, &label);
          Send(rest);
          Restart();
          ssize_t n;
          while ((n = ReadSome(kTimeoutMs)) == 0) {
          }
          if (n < 0) Fail("no answer");
          printf("%s %lld\n", label, Now() - clockStart);
          break;
        }
        case 'b': {
          rest = (char*)Split(rest, &label);
          Send(rest);
          long total = 0;
          ssize_t n;
          while ((n = ReadSome(quietMs)) > 0) total += n;
          printf("%s %ld\n", label, total);
          break;
        }
        case 'x': {
          long peak = ChildPeakKb(); /* -1 where a step before has ended the program */
          if (peak >= 0)
            printf("hwm %ld\nfaults %ld\nchildren %d\n", peak, ChildFaults(), ChildCount());
          Send(rest);
          printf("rss %ld\n", ReapPeak(3000));
          break;
        }
        default:
          Fail("unknown step");
      }
    }
    if (child > 0) Fail("the steps did not end the program (x:KEYS)");
  }
  printf("fork_rss %ld\n", forkRss);
  return 0;
}
