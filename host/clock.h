// The wall clock the game reads for time away. The desktop game follows the real clock; the
// headless runner starts it at the real time or at --now and advances it with the frame time only.
#pragma once

#include <chrono>

namespace host {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint now() const { return followsReal_ ? std::chrono::system_clock::now() + offset_ : simulated_; }
  // Switches to simulated time, starting at `start`.
  void simulate(TimePoint start) {
    followsReal_ = false;
    simulated_ = start;
  }
  void advance(double seconds) {
    if (!followsReal_) simulated_ += toDuration(seconds);
  }
  // The clock jumps ahead (the runner's `clock +SECONDS`).
  void jump(double seconds) {
    if (followsReal_) offset_ += toDuration(seconds);
    else simulated_ += toDuration(seconds);
  }

 private:
  static std::chrono::system_clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
  }
  bool followsReal_ = true;
  TimePoint simulated_{};
  std::chrono::system_clock::duration offset_{};
};

}  // namespace host
