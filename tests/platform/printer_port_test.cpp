#include "platform/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// The program ignores SIGPIPE; so do these tests, so that a broken pipe shows as EPIPE.
class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override { oldPipe_ = signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { signal(SIGPIPE, oldPipe_); }
  void UsePort(const std::string& path) { lpt.Set(path); }
  std::string MakeFifo(const char* name) {
    std::string path = dir.path() + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  TempDir dir;
  ScopedEnv lpt{"VINDBAK_LPT1"};

 private:
  sighandler_t oldPipe_ = SIG_DFL;
};

// The other end of a FIFO, read by a thread: opened first (so that the port finds a reader), it
// reads until the writer closes, or only up to a limit and then holds the FIFO without reading.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path, size_t limit = SIZE_MAX)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), limit_(limit) {}
  ~FifoReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  // Starts reading; call it after the writer has opened its end.
  void Start() {
    thread_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) continue;
        if (data_.size() >= limit_) {
          limitReached_ = true;
          continue;  // holds the FIFO open and takes nothing more
        }
        size_t want = std::min(sizeof buf, limit_ - data_.size());
        ssize_t n = read(fd_, buf, want);
        if (n > 0) data_.append(buf, static_cast<size_t>(n));
        if (n == 0) break;  // every writer has closed
      }
    });
  }
  // Waits until the writer has closed and everything is read.
  const std::string& Finish() {
    if (thread_.joinable()) thread_.join();
    return data_;
  }

 private:
  int fd_;
  size_t limit_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> limitReached_{false};
  std::thread thread_;
  std::string data_;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST_F(PrinterPortTest, DeviceNamesOfTheFirstPortFollowTheEnvironment) {
  for (const char* name : {"LPT1", "lpt1", "LPT1:", "PRN"}) {
    lpt.Unset();
    EXPECT_EQ(PrinterPort::PathFor(name), "/dev/lp0") << name;
    UsePort("/tmp/spool/lp");
    EXPECT_EQ(PrinterPort::PathFor(name), "/tmp/spool/lp") << name;
    UsePort("");
    EXPECT_EQ(PrinterPort::PathFor(name), "/dev/lp0") << name << " with an empty variable";
  }
}

TEST_F(PrinterPortTest, AFileTakesJobAfterJob) {
  std::string path = dir.path() + "/printer.out";
  dir.Write("printer.out", "");
  UsePort(path);
  const std::string first = Pattern(3000), second =
                                               "\x0C"
                                               "tweede";
  {
    PrinterPort port;
    ASSERT_TRUE(port.Open("LPT1"));
    EXPECT_TRUE(port.Write(first.data(), first.size()));
  }
  {
    PrinterPort port;
    ASSERT_TRUE(port.Open("LPT1"));
    EXPECT_TRUE(port.Write(second.data(), second.size()));
    EXPECT_TRUE(port.Write("", 0));
  }
  EXPECT_EQ(dir.Read("printer.out"), first + second);
}

TEST_F(PrinterPortTest, PortsThatCannotBeOpenedAreNotReadyAtOnce) {
  std::string noReader = MakeFifo("nobody-reads");
  mkdir((dir.path() + "/a-directory").c_str(), 0700);
  const std::string paths[] = {
      noReader,                                 // a FIFO without a reader: ENXIO
      dir.path() + "/missing-dir/printer.out",  // nowhere to make the file
      dir.path() + "/printer.out",              // a missing file is not made either
      dir.path() + "/spooler-fifo",             // a FIFO that was never made
      dir.path() + "/a-directory",              // not something to write to
      "/dev/vindbak-no-such-printer",           // a missing device is not made as a file
  };
  for (const std::string& path : paths) {
    UsePort(path);
    PrinterPort port;
    EXPECT_FALSE(port.Open("LPT1")) << path;
    EXPECT_FALSE(port.IsOpen()) << path;
    EXPECT_FALSE(port.Write("x", 1)) << path;
  }
  struct stat st {};
  EXPECT_NE(stat("/dev/vindbak-no-such-printer", &st), 0);
  EXPECT_FALSE(dir.Exists("printer.out"));
  EXPECT_FALSE(dir.Exists("spooler-fifo"));
}

TEST_F(PrinterPortTest, AFifoGetsEveryByteThroughPartialWrites) {
  std::string path = MakeFifo("spooler");
  UsePort(path);
  FifoReader reader(path);
  ASSERT_TRUE(reader.IsOpen());
  // Far more than a pipe holds, so that the port meets a full pipe and writes in parts.
  const std::string job = Pattern(1 << 20);
  PrinterPort port;
  ASSERT_TRUE(port.Open("LPT1"));
  reader.Start();
  EXPECT_TRUE(port.Write(job.data(), job.size()));
  port.Close();
  const std::string& received = reader.Finish();
  EXPECT_TRUE(received == job) << "received " << received.size() << " of " << job.size();
}

TEST_F(PrinterPortTest, AReaderThatStopsReadingMakesThePortNotReady) {
  std::string path = MakeFifo("stalled");
  UsePort(path);
  FifoReader reader(path, 5000);
  ASSERT_TRUE(reader.IsOpen());
  PrinterPort port;
  port.timeoutMs = 50;
  ASSERT_TRUE(port.Open("LPT1"));
  reader.Start();
  const std::string job = Pattern(1 << 20);
  EXPECT_FALSE(port.Write(job.data(), job.size()));
}

TEST_F(PrinterPortTest, AReaderThatGoesAwayIsAnError) {
  std::string path = MakeFifo("gone");
  UsePort(path);
  PrinterPort port;
  {
    FifoReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_TRUE(port.Open("LPT1"));
  }                    // the reader closes its end: EPIPE from now on
  port.timeoutMs = 0;  // no new reader is coming: fail without waiting for one
  EXPECT_FALSE(port.Write("abc", 3));
}

// A spooler that opens the FIFO, takes a piece and closes it again, then opens it for the next
// piece: between the two the port has no reader, and the bytes must wait, not fail the job.
TEST_F(PrinterPortTest, AReaderThatComesBackGetsTheRestOfTheJob) {
  std::string path = MakeFifo("pieces");
  UsePort(path);
  int first = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(first, 0);
  PrinterPort port;
  ASSERT_TRUE(port.Open("LPT1"));
  const std::string job = Pattern(1 << 20);
  std::string received;
  std::thread spooler([&] {
    char buf[4096];
    while (received.size() < 10000) {
      pollfd pfd{first, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      ssize_t n = read(first, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<size_t>(n));
    }
    close(first);
    usleep(50000);  // a gap without a reader, as between two pieces of a spooler
    int second = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (second < 0) return;
    for (;;) {  // to the end: the writer has closed and the pipe is empty
      pollfd pfd{second, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      ssize_t n = read(second, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<size_t>(n));
      if (n == 0) break;
    }
    close(second);
  });
  EXPECT_TRUE(port.Write(job.data(), job.size()));
  port.Close();
  spooler.join();
  EXPECT_TRUE(received == job) << "received " << received.size() << " of " << job.size();
}

}  // namespace
