#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace scores {

namespace {
// Above this many keys, the full buckets are dropped: a full bucket is the same as no bucket.
constexpr size_t kPruneAbove = 100000;
}  // namespace

int RateLimit::take(const std::string& key, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto refill = [&](Bucket& b) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, seconds) * perSecond_);
    b.at = now;
  };
  if (buckets_.size() > kPruneAbove) {
    std::erase_if(buckets_, [&](const auto& entry) {
      const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
      return entry.second.tokens + seconds * perSecond_ >= burst_;
    });
  }
  auto [it, made] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  refill(b);
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

}  // namespace scores
