// Whole amounts of the currencies: truncation and sums that stay inside the int range, so that a
// stored or added amount near the edge saturates instead of wrapping.
#pragma once

#include <climits>
#include <cmath>

namespace game {

// A float truncated toward zero, held to the int range (a not-a-number counts as 0).
inline int truncated(float value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

inline int clampedInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

inline int plus(int a, long long b) {
  return clampedInt(static_cast<long long>(a) + b);
}

}  // namespace game
