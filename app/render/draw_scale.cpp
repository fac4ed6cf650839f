/*
 * Picks a drawing scale from recent frame times. frame() fills a window of up to 90 samples and
 * moves one step at a time; change() empties the window, so samples from two scales do not mix.
 */
#include "app/render/draw_scale.h"

#include <cmath>
#include <numeric>

namespace app {

bool DrawScale::frame(double workMs) {
  if (pinned_ || !std::isfinite(workMs) || workMs < 0) return false;
  if (settle_ > 0) {
    --settle_;
    return false;
  }
  recent_.push_back(workMs);
  if (recent_.size() > static_cast<size_t>(kUpFrames)) recent_.erase(recent_.begin());
  const int last = static_cast<int>(kSteps.size()) - 1;
  // With the default budget of 33.3 ms a frame is long above 23.3 ms, and 12 of the last 15 must
  // be.
  if (step_ < last && static_cast<int>(recent_.size()) >= kDownFrames &&
      longFrames(kDownFrames) >= kLongFrames) {
    change(step_ + 1);
    return true;
  }
  if (step_ > 0 && static_cast<int>(recent_.size()) >= kUpFrames) {
    // Drawing grows with the pixels; the game's own share does not, so this overestimates.
    const double grow = kSteps[static_cast<size_t>(step_ - 1)] / scale();
    // From 0.75 to 1 the cost estimate grows by 1.78, so the mean must lie below about 7.5 ms at
    // the default budget.
    if (mean(kUpFrames) * grow * grow < kUpShare * budget_) {
      change(step_ - 1);
      return true;
    }
  }
  return false;
}

bool DrawScale::pin(float scale) {
  const int before = step_;
  pinned_ = scale > 0;
  // Unpinning keeps the current step and starts measuring anew.
  if (!pinned_) {
    change(step_);
    return false;
  }
  int nearest = 0;
  for (int i = 1; i < static_cast<int>(kSteps.size()); ++i)
    if (std::fabs(kSteps[static_cast<size_t>(i)] - scale) <
        std::fabs(kSteps[static_cast<size_t>(nearest)] - scale))
      nearest = i;
  change(nearest);
  return step_ != before;
}

double DrawScale::mean(int frames) const {
  const auto from = recent_.end() - frames;
  return std::accumulate(from, recent_.end(), 0.0) / frames;
}

int DrawScale::longFrames(int frames) const {
  int n = 0;
  for (auto it = recent_.end() - frames; it != recent_.end(); ++it) n += *it > kDownShare * budget_ ? 1 : 0;
  return n;
}

void DrawScale::change(int step) {
  step_ = step;
  settle_ = kSettleFrames;
  recent_.clear();
}

}  // namespace app
