// The stored clocks of time away: a local date and time written in one fixed form that does not
// depend on the device's regional settings ("2026-03-14 09:26:53"), and the spans between them.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace game {

using ClockTime = std::chrono::system_clock::time_point;
using ClockSpan = std::chrono::system_clock::duration;

// The local date and time of `t`, to the second.
std::string clockText(ClockTime t);
// The moment a clock text names; nothing for a text not in the fixed form or naming no real moment.
std::optional<ClockTime> parseClockText(const std::string& text);

// Whole days and the hours part of a span, both truncated toward zero and carrying its sign:
// 26 h 30 min is 1 day and 2 hours, minus 1 h 30 min is 0 days and minus 1 hour.
struct DaysAndHours {
  long long days = 0;
  long long hours = 0;
};
DaysAndHours daysAndHours(ClockSpan span);

// A span in the constant form: an optional minus sign, the whole days and a point when there are
// any, two-digit hours, minutes and seconds separated by colons, then a point and seven digits of
// fraction when the fraction is not zero ("1.02:03:04", "-00:00:05.5000000").
std::string spanText(ClockSpan span);

}  // namespace game
