// The one seeded generator: int draws in [a, b), float draws in [a, b], a point in the unit sphere.
#pragma once

#include <cstdint>

#include "host/math.h"

namespace host {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  // [a, b): b excluded; an empty range (b <= a) gives a.
  int range(int a, int b);
  // [a, b]: both ends included.
  float range(float a, float b);
  float value();  // [0, 1]
  Vec3 insideUnitSphere();
  uint64_t next();

 private:
  uint64_t state_[4] = {};
};

}  // namespace host
