// The printf form of the number formatter must give to_chars's text exactly: the browser build
// shows every number through it.
#include "host/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string toChars(float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

TEST(Format, ShortestFormsOfTheGamesNumbers) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.58f, "0.58"},
               {7.0f, "7"},
               {0.07f * 100, "7"},
               {1e-7f, "1e-07"},
               {-2.5f, "-2.5"},
               {-0.0f, "0"},
               {1e10f, "1e+10"},
               {123456789.0f, "123456792"},
               {33565872.0f, "33565872"},
               {0.1f, "0.1"},
               {1.17549435e-38f, "1.1754944e-38"},
               {std::numeric_limits<float>::denorm_min(), "1e-45"},
               {std::numeric_limits<float>::max(), "3.4028235e+38"},
               {std::numeric_limits<float>::infinity(), "Infinity"},
               {-std::numeric_limits<float>::infinity(), "-Infinity"},
               {std::numeric_limits<float>::quiet_NaN(), "NaN"}};
  for (const auto& c : cases) {
    EXPECT_EQ(host::shortestDecimal(c.value), c.text) << c.text;
    EXPECT_EQ(host::formatNumber(c.value), c.text) << c.text;
  }
}

// Every power of two (where the gap to the next float up is twice the gap down) and a spread of
// floats over the whole range, both signs.
TEST(Format, PrintfFormMatchesToChars) {
  int mismatches = 0;
  auto check = [&](float f) {
    if (f == 0 || !std::isfinite(f)) return;
    const std::string expected = toChars(f), got = host::shortestDecimal(f);
    if (got != expected && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << f << ": " << got << " vs " << expected;
  };
  for (int e = -149; e < 128; ++e) {
    check(std::ldexp(1.0f, e));
    check(std::nextafter(std::ldexp(1.0f, e), 0.0f));
  }
  for (uint32_t bits = 1; bits < 0x7f800000u; bits += 7919) {
    check(std::bit_cast<float>(bits));
    check(-std::bit_cast<float>(bits));
  }
  for (int i = -100000; i <= 100000; ++i) check(static_cast<float>(i) / 100);  // the HUD's usual values
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
