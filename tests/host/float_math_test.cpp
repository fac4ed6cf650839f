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
