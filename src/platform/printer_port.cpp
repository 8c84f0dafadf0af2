#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/interrupt.h"

namespace {

// "LPT1", "lpt1:" and "PRN" all name the first parallel port; 0 for any other name, else n.
int ParallelPortNumber(const char* deviceName) {
  char name[8] = {};
  size_t n = 0;
  for (const char* s = deviceName; *s && *s != ':'; ++s) {
    if (n + 1 >= sizeof name) return 0;
    name[n++] = static_cast<char>(cp437::AsciiUpper(static_cast<uint8_t>(*s)));
  }
  if (std::strcmp(name, "PRN") == 0) return 1;
  if (n == 4 && std::strncmp(name, "LPT", 3) == 0 && name[3] >= '1' && name[3] <= '9')
    return name[3] - '0';
  return 0;
}

// While it lives, a broken pipe gives EPIPE and nothing else, even where the process has not
// set SIGPIPE to be ignored: a spooler that goes away must not end the program.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlocked() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        timespec zero{0, 0};
        sigtimedwait(&pipeOnly_, nullptr, &zero);
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipeOnly_, old_;
  bool wasPending_ = false;
};

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string PrinterPort::PathFor(const char* deviceName) {
  int port = ParallelPortNumber(deviceName ? deviceName : "");
  if (port == 0) return deviceName ? deviceName : "";
  char variable[] = "VINDBAK_LPT1";
  variable[sizeof variable - 2] = static_cast<char>('0' + port);
  const char* configured = std::getenv(variable);
  if (configured && *configured) return configured;
  return "/dev/lp" + std::to_string(port - 1);
}

bool PrinterPort::Open(const char* deviceName) {
  Close();
  std::string path = PathFor(deviceName);
  if (path.empty()) return false;
  int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    // A printer file takes job after job; a device or FIFO gets the bytes as they come.
    if (S_ISREG(st.st_mode)) flags |= O_APPEND;
  } else {
    // A missing path is no printer, wherever it is: a file made in its place (for a spooler's
    // FIFO that was never made) would swallow every later job.
    return false;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  // A FIFO that nobody reads fails here with ENXIO: not ready, at once.
  if (fd < 0) return false;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || S_ISDIR(opened.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

namespace {
bool IsFifo(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}
}  // namespace

bool PrinterPort::Write(const void* data, size_t n) {
  if (fd_ < 0) return false;
  SigpipeBlocked noSigpipe;
  const char* p = static_cast<const char*>(data);
  int64_t limit = timeoutMs > 0 ? timeoutMs : 0;
  int64_t deadline = NowMs() + limit;
  while (n > 0) {
    ssize_t written = ::write(fd_, p, n);
    if (written > 0) {
      p += written;
      n -= static_cast<size_t>(written);
      deadline = NowMs() + limit;  // the time-out counts from the last progress
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EPIPE && IsFifo(fd_)) {
      // A spooler that reads a FIFO piece by piece has no reader between two pieces: the bytes
      // wait in the pipe for the next one, so this is a busy printer, not a missing one.
      if (deadline - NowMs() <= 0) return false;
      if (PendingInterrupt() != 0) return false;
      ::poll(nullptr, 0, 1);
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // EPIPE, ENXIO, EIO
    // The port is full: wait until it takes more, but not past the time-out.
    for (;;) {
      int64_t left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd pfd{fd_, POLLOUT, 0};
      int ready = ::poll(&pfd, 1, static_cast<int>(left < INT_MAX ? left : INT_MAX));
      if (ready < 0 && errno == EINTR) {
        if (PendingInterrupt() != 0) return false;  // the program is being stopped: wait no more
        continue;
      }
      if (ready < 0) return false;
      if (ready == 0) return false;
      if (pfd.revents & POLLNVAL) return false;
      if (!(pfd.revents & POLLOUT)) {
        // An error or hang-up without room: the next write tells which; if it only says "full"
        // again the port is gone, and spinning on it would never end.
        ssize_t again = ::write(fd_, p, n);
        if (again > 0) {
          p += again;
          n -= static_cast<size_t>(again);
          deadline = NowMs() + limit;
        } else if (again < 0 && errno == EPIPE && IsFifo(fd_)) {
          // the reader has gone between two pieces: wait for the next one above
        } else if (!(again < 0 && errno == EINTR)) {
          return false;
        }
      }
      break;
    }
  }
  return true;
}

void PrinterPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}
