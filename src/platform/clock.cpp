/*
 * Takes waiting times from the steady clock, which setting the system time does not move, and the
 * date from the system clock.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

int64_t SystemClock::Millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime SystemClock::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Clock& ProcessClock() {
  static SystemClock clock;
  return clock;
}
