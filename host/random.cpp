/*
 * Produces repeatable pseudo-random draws: the other draws are built on next(), which advances the
 * shared state, so the same seed and sequence of calls give the same values.
 */
#include "host/random.h"

#include <cmath>

namespace host {

// xoshiro256** seeded through splitmix64: small, fast and the same on every platform.
void Random::setSeed(uint64_t seed) {
  uint64_t x = seed;
  // The four inputs differ and the mix is one-to-one, so at most one word is zero, even for seed
  // 0; an all-zero state would yield zeros forever.
  for (uint64_t& s : state_) {
    x += 0x9e3779b97f4a7c15ULL;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    s = z ^ (z >> 31);
  }
}

uint64_t Random::next() {
  const auto rotl = [](uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  // Widened before subtracting, as b - a can overflow int. For range(2, 5) the span is 3, giving 2
  // to 4.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(next() % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float a, float b) {
  const float v = a + (b - a) * value();
  // Rounding can carry the sum past b.
  return v > b ? b : v;
}

Vec3 Random::insideUnitSphere() {
  // Points outside the sphere are redrawn, so the number of next() calls varies.
  while (true) {
    const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
  }
}

}  // namespace host
