// The printer port LPT1: the path in VINDBAK_LPT1 (a device, a regular file or a FIFO a spooler
// reads), /dev/lp0 when unset. Nothing here blocks for ever: a port that takes nothing for the
// time-out (10 s) is not ready, as is one that is missing or refuses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class PrinterPort {
 public:
  PrinterPort() = default;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;
  ~PrinterPort() { Close(); }
  // Opens the device by its DOS name ("LPT1"); false when it is not ready.
  bool Open(const char* deviceName);
  // Writes all n bytes; false (not ready) on an error or a time-out.
  bool Write(const void* data, size_t n);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The path a DOS device name stands for on this machine.
  static std::string PathFor(const char* deviceName);
  int64_t timeoutMs = 10000;

 private:
  int fd_ = -1;
};
