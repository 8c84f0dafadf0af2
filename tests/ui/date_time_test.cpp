/*
 * Sets a test clock to a known local time and checks that it reads back as dd.mm.yy and hh:mm:ss,
 * with leading zeros and the year cut to two digits, so 2126 gives 26.
 */
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "ui/kit.h"

namespace {

TEST(DateTimeText, YearInTwoDigits) {
  struct Case {
    LocalTime t;
    const char* date;
    const char* time;
  } cases[] = {
      {{1995, 2, 3, 14, 5, 7}, "03.02.95", "14:05:07"},
      {{1999, 12, 31, 23, 59, 59}, "31.12.99", "23:59:59"},
      {{2000, 1, 1, 0, 0, 0}, "01.01.00", "00:00:00"},
      {{2009, 3, 4, 5, 6, 7}, "04.03.09", "05:06:07"},
      {{2026, 7, 9, 8, 30, 1}, "09.07.26", "08:30:01"},
      {{2126, 12, 21, 23, 0, 9}, "21.12.26", "23:00:09"},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.clock.SetLocal(c.t);
    EXPECT_EQ(DateText(t.kit), c.date);
    EXPECT_EQ(TimeText(t.kit), c.time);
  }
}

}  // namespace
