// The game's own float sine, cosine and arc tangent: as accurate as the C library's, and the ones
// Box2D's rotations use from inside the library.
#include "host/float_math.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace {

// Distance in units in the last place between two finite floats of the same sign.
int64_t ulps(float a, float b) {
  return std::llabs(static_cast<int64_t>(std::bit_cast<int32_t>(a)) - std::bit_cast<int32_t>(b));
}

TEST(FloatMath, WithinOneUnitOfTheRoundedDoubleResult) {
  int64_t worst = 0;
  for (float x = -2000; x < 2000; x += 0.0137f) {
    worst = std::max(worst, ulps(host::floatSin(x), static_cast<float>(std::sin(static_cast<double>(x)))));
    worst = std::max(worst, ulps(host::floatCos(x), static_cast<float>(std::cos(static_cast<double>(x)))));
  }
  for (float y = -3; y < 3; y += 0.0731f)
    for (float x = -3; x < 3; x += 0.0677f)
      worst = std::max(worst,
                       ulps(host::floatAtan2(y, x),
                            static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)))));
  EXPECT_LE(worst, 1);
  // Angles far from zero are reduced exactly: still a sine and a cosine of the same angle.
  for (const float x : {1e6f, -3.5e7f, 1e30f}) {
    const float s = host::floatSin(x), c = host::floatCos(x);
    EXPECT_NEAR(s * s + c * c, 1, 1e-6) << x;
  }
}

TEST(FloatMath, SpecialValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::signbit(host::floatSin(-0.0f)));
  EXPECT_EQ(host::floatCos(0), 1);
  EXPECT_TRUE(std::isnan(host::floatSin(inf)));
  EXPECT_TRUE(std::isnan(host::floatCos(nan)));
  const float pi = std::numbers::pi_v<float>, halfPi = std::numbers::pi_v<float> / 2;
  const struct {
    float y, x, angle;
  } cases[] = {{0, 1, 0},          {0, -1, pi},
               {-0.0f, -1, -pi},   {1, 0, halfPi},
               {-1, 0, -halfPi},   {0, -0.0f, pi},
               {inf, inf, pi / 4}, {-inf, -inf, static_cast<float>(-3 * std::numbers::pi / 4)},
               {1, inf, 0},        {1, -inf, pi},
               {inf, 1, halfPi},   {1, 1, pi / 4}};
  for (const auto& c : cases) EXPECT_EQ(host::floatAtan2(c.y, c.x), c.angle) << c.y << ", " << c.x;
  EXPECT_TRUE(std::isnan(host::floatAtan2(nan, 1)));
}

// Box2D's rotations take both at once (sincosf): the same bits as each alone, special values too.
TEST(FloatMath, SineAndCosineAtOnceAreEachAlone) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const float x : {0.0f, -0.0f, 1e-30f, -0.7853982f, 2.5f, -1e6f, 1e30f, inf, -inf,
                        std::numeric_limits<float>::quiet_NaN()}) {
    float s = 0, c = 0;
    host::floatSinCos(x, s, c);
    const float s1 = host::floatSin(x), c1 = host::floatCos(x);
    EXPECT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(s1)) << x;
    EXPECT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(c1)) << x;
  }
}

// The reduction by quarter turns, written out with the C library's rounding and applied to every
// angle: the game's functions, which skip it for small angles and round without the library, must
// give the same bits.
float referenceSinOrCos(float x, bool sine) {
  constexpr double kTwoOverPi = 6.36619772367581382433e-01;
  constexpr double kHalfPiHead = 0x1.921fb544p+0, kHalfPiTail = 0x1.0b4611a626331p-34;
  double d = x;
  if (std::fabs(d) > 1e5) d = std::fmod(d, 2 * 3.14159265358979311600e+00);
  const double k = std::nearbyint(d * kTwoOverPi);
  const double r = (d - k * kHalfPiHead) - k * kHalfPiTail, r2 = r * r;
  const double sr =
      r + r * r2 *
              (-1.0 / 6 +
               r2 * (1.0 / 120 + r2 * (-1.0 / 5040 +
                                       r2 * (1.0 / 362880 +
                                             r2 * (-1.0 / 39916800 +
                                                   r2 * (1.0 / 6227020800 + r2 * (-1.0 / 1307674368000)))))));
  const double cr =
      1 + r2 * (-1.0 / 2 +
                r2 * (1.0 / 24 +
                      r2 * (-1.0 / 720 +
                            r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
                                                      r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200)))))));
  const int quarter = static_cast<int>(static_cast<long long>(k) & 3);
  const double s = quarter == 0 ? sr : quarter == 1 ? cr : quarter == 2 ? -sr : -cr;
  const double c = quarter == 0 ? cr : quarter == 1 ? -sr : quarter == 2 ? -cr : sr;
  return static_cast<float>(sine ? s : c);
}

TEST(FloatMath, SameBitsAsTheFullReductionForEveryAngle) {
  const auto check = [](float x) {
    float s = 0, c = 0;
    host::floatSinCos(x, s, c);
    ASSERT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(referenceSinOrCos(x, true))) << x;
    ASSERT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(referenceSinOrCos(x, false))) << x;
  };
  // Every float near the eighth turns on both sides (where the short way ends), near the whole
  // turns, and a spread of angles out to where the reduction starts with fmod and past it.
  const float pi = std::numbers::pi_v<float>;
  for (const float edge : {pi / 4, -pi / 4, 3 * pi / 4, -3 * pi / 4, pi, 2 * pi, 100 * pi}) {
    float x = edge;
    for (int i = 0; i < 20000; ++i) x = std::nextafter(x, -std::numeric_limits<float>::infinity());
    for (int i = 0; i < 40000; ++i, x = std::nextafter(x, std::numeric_limits<float>::infinity())) check(x);
  }
  for (float x = 1e-30f; x < 2e5f; x *= 1.0001f) {
    check(x);
    check(-x);
  }
}

// Box2D turns a body's angle into its rotation inside the library: that must be the game's sine
// and cosine, or the physics would differ from one C library to another.
TEST(FloatMath, BoxTwoDRotatesWithTheGamesFunctions) {
  b2World world({0, 0});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  for (float angle = -50; angle < 50; angle += 0.0173f) {
    body->SetTransform({0, 0}, angle);
    const b2Rot& q = body->GetTransform().q;
    ASSERT_EQ(q.s, host::floatSin(angle)) << angle;
    ASSERT_EQ(q.c, host::floatCos(angle)) << angle;
  }
}

}  // namespace
