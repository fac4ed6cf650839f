/*
 * Turns a time into the number of its UTC day or week, and the time between posts into the largest
 * rise a score may make.
 */
#include "server/store.h"

#include <algorithm>
#include <cmath>

namespace scores {

int64_t periodOf(Span span, int64_t unixSeconds) {
  const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  const int64_t day = floorDiv(unixSeconds, 86400);
  switch (span) {
    case Span::All:
      return 0;
    case Span::Day:
      return day;
    // 1970-01-01 was a Thursday: three days on, the count of Mondays begins.
    case Span::Week:
      return floorDiv(day + 3, 7);
  }
  return 0;
}

int64_t GainRule::allowedRise(int64_t secondsSincePost) const {
  // With the defaults, 12 seconds give 1 + floor(2.4) = 3 quakes, a rise of 900; negative time
  // counts as zero.
  const double quakes = 1 + std::floor(std::max<int64_t>(0, secondsSincePost) / minQuakeSeconds);
  const double rise = quakes * static_cast<double>(gainPerQuake);
  return rise >= 9e18 ? INT64_MAX : static_cast<int64_t>(rise);
}

}  // namespace scores
