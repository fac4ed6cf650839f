// The wall clock the game reads for time away. The desktop game follows the real clock; the
// headless runner starts it at the real time or at --now and advances it with the frame time only.
#pragma once

#include <chrono>

namespace host {

// The moments the game's clocks hold: from 1970 to the start of 2200, well inside what a time
// point can count (about 1678 to 2262 in nanoseconds), so that spans between them never overflow.
inline constexpr std::chrono::seconds kLatestClockMoment{7258118400};  // 2200-01-01T00:00:00Z
inline bool inClockRange(std::chrono::system_clock::time_point t) {
  return t >= std::chrono::system_clock::time_point{} &&
         t <= std::chrono::system_clock::time_point{} + kLatestClockMoment;
}
inline bool inClockRange(long long secondsSince1970) {
  return secondsSince1970 >= 0 && secondsSince1970 <= kLatestClockMoment.count();
}

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint now() const { return followsReal_ ? std::chrono::system_clock::now() + offset_ : simulated_; }
  // Switches to simulated time, starting at `start`.
  void simulate(TimePoint start) {
    followsReal_ = false;
    simulated_ = start;
  }
  // Simulated time stops at the latest moment rather than overflow.
  void advance(double seconds) {
    if (!followsReal_) simulated_ = latestAfter(simulated_, seconds);
  }
  // The clock jumps ahead (the runner's `clock +SECONDS`); false, and no jump, when that would
  // pass the latest moment.
  bool jump(double seconds) {
    const TimePoint from = now();
    if (!(seconds >= 0) || !inClockRange(from) || seconds > static_cast<double>(kLatestClockMoment.count()) ||
        !inClockRange(from + toDuration(seconds)))
      return false;
    if (followsReal_)
      offset_ += toDuration(seconds);
    else
      simulated_ += toDuration(seconds);
    return true;
  }

 private:
  static std::chrono::system_clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
  }
  static TimePoint latestAfter(TimePoint from, double seconds) {
    const TimePoint latest = TimePoint{} + kLatestClockMoment;
    if (!(seconds >= 0) || from >= latest) return from;
    if (seconds >= std::chrono::duration<double>(latest - from).count()) return latest;
    return from + toDuration(seconds);
  }
  bool followsReal_ = true;
  TimePoint simulated_{};
  std::chrono::system_clock::duration offset_{};
};

}  // namespace host
