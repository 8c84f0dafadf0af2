// Time: BIOS clock ticks (18.2 per second) from a steady clock, the local date and time, and
// waiting. Tests use FakeClock, so no test sleeps through a time-out.
#pragma once
#include <cstdint>

struct LocalTime {
  int year = 1995, month = 1, day = 1;  // year in full, month 1..12
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a steady clock from an arbitrary origin.
  virtual int64_t Millis() = 0;
  // Waits the given number of milliseconds.
  virtual void Sleep(int64_t ms) = 0;
  virtual LocalTime Now() = 0;
  // BIOS ticks, 18.2 per second, derived from Millis().
  int64_t Ticks() { return Millis() * 182 / 10000; }
};

// Milliseconds that n clock ticks last: 50 ticks wait 2747 ms.
constexpr int64_t TicksToMillis(int64_t n) { return (n * 10000 + 181) / 182; }

class SystemClock : public Clock {
 public:
  int64_t Millis() override;
  void Sleep(int64_t ms) override;
  LocalTime Now() override;
};

class FakeClock : public Clock {
 public:
  int64_t Millis() override { return now_; }
  void Sleep(int64_t ms) override { now_ += ms > 0 ? ms : 0; }
  LocalTime Now() override { return local_; }
  void Advance(int64_t ms) { now_ += ms; }
  void SetLocal(const LocalTime& t) { local_ = t; }

 private:
  int64_t now_ = 1000000;
  LocalTime local_{1995, 2, 3, 14, 5, 7};
};

// The process's clock for the real program; tests build their own.
Clock& ProcessClock();
