/*
 * Turns time points into fixed-width local date texts and back, and spans into day and hour counts
 * or a signed text. Reading first looks among the last two texts the calling thread parsed and
 * only then runs the strict parse. Text that fails the parse gives an empty optional, never an
 * exception or a guessed time.
 */
#include "game/economy/clock_text.h"

#include <cstdio>
#include <ctime>

#include "host/clock.h"

namespace game {

namespace {
constexpr const char* kForm = "%04d-%02d-%02d %02d:%02d:%02d";
}

std::string clockText(ClockTime t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[40];
  // tm counts years from 1900 and months from 0, so March 2026 arrives as 126 and 2.
  std::snprintf(buf, sizeof buf, kForm, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  return buf;
}

namespace {
std::optional<ClockTime> parse(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n stores the characters consumed and is not counted among the six results. It catches a short
  // field hidden by a trailing character: "2026-3-14 09:26:53x" is 19 long but only 18 are used.
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                  &used) != 6 ||
      used != 19)
    return std::nullopt;
  // A moment outside the game's clock range counts as unparsable: it is restarted from now.
  if (year < 1970 || year > 2199) return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 leaves it to mktime to work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  // mktime rewrites its argument, so the requested fields are kept for the comparison. The hour is
  // not compared, because a daylight-saving change may shift it.
  const std::tm asked = local;
  const std::time_t t = std::mktime(&local);
  // mktime rolls an impossible date over (31 February becomes 3 March); such a text names no moment.
  if (t == static_cast<std::time_t>(-1) || local.tm_year != asked.tm_year || local.tm_mon != asked.tm_mon ||
      local.tm_mday != asked.tm_mday || local.tm_min != asked.tm_min || local.tm_sec != asked.tm_sec ||
      !host::inClockRange(static_cast<long long>(t)))
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}
}  // namespace

// Every scene load reads the same two stored clocks, and mktime looks up the time zone each call:
// the last texts read keep their answers.
std::optional<ClockTime> parseClockText(const std::string& text) {
  struct Entry {
    std::string text;
    std::optional<ClockTime> time;
  };
  // Per-thread storage needs no lock. Failed parses are kept as well, so a bad text is not parsed
  // again.
  thread_local Entry recent[2];
  thread_local unsigned next = 0;
  // An empty text marks an unused slot and so never matches.
  for (const Entry& e : recent)
    if (!e.text.empty() && e.text == text) return e.time;
  Entry& e = recent[next++ % 2];
  e.time = parse(text);
  e.text = text;
  return e.time;
}

DaysAndHours daysAndHours(ClockSpan span) {
  const long long hours = std::chrono::duration_cast<std::chrono::hours>(span).count();
  return {hours / 24, hours % 24};
}

std::string spanText(ClockSpan span) {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  const long long signedTicks = std::chrono::duration_cast<Ticks>(span).count();
  // Negating as unsigned keeps the most negative count from overflowing.
  const unsigned long long ticks = signedTicks < 0 ? 0ULL - static_cast<unsigned long long>(signedTicks)
                                                   : static_cast<unsigned long long>(signedTicks);
  constexpr unsigned long long kSecond = 10000000, kDay = 86400 * kSecond;
  // For 93784 seconds this gives 1 day and 7384 seconds left, printed as "1.02:03:04".
  const unsigned long long days = ticks / kDay, rest = ticks % kDay;
  const unsigned long long seconds = rest / kSecond, fraction = rest % kSecond;
  char dayPart[32] = "", fractionPart[16] = "", buf[80];
  if (days > 0) std::snprintf(dayPart, sizeof dayPart, "%llu.", days);
  if (fraction != 0) std::snprintf(fractionPart, sizeof fractionPart, ".%07llu", fraction);
  std::snprintf(buf, sizeof buf, "%s%s%02llu:%02llu:%02llu%s", signedTicks < 0 ? "-" : "", dayPart,
                seconds / 3600, seconds / 60 % 60, seconds % 60, fractionPart);
  return buf;
}

}  // namespace game
