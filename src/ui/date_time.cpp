// The date and the time as the screens show them.
#include <cstdio>

#include "ui/kit.h"

std::string TimeText(Kit& kit) {
  char text[32];
  LocalTime t = kit.clock.Now();
  snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string DateText(Kit& kit) {
  return DateText(kit.clock);
}

// The year in two digits, also after 1999 (years since 1900 would give "126").
std::string DateText(Clock& clock) {
  char text[32];
  LocalTime t = clock.Now();
  snprintf(text, sizeof text, "%02d.%02d.%02d", t.day, t.month, t.year % 100);
  return text;
}
