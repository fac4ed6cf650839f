#include "host/float_math.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kHalfPiLow = 6.12323399573676603587e-17;  // pi/2 - kHalfPi
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in two parts, the first with 33 bits, so that k times it is exact for k below 2^20.
constexpr double kHalfPiHead = 0x1.921fb544p+0;
constexpr double kHalfPiTail = 0x1.0b4611a626331p-34;
// Beyond this k would pass 2^20: such angles are first brought into [0, 2pi) exactly (fmod is
// exact in every C library).
constexpr double kReduceExactlyAbove = 1e5;

// Taylor series on [-pi/4, pi/4], far past float's precision.
double sinNear(double r) {
  const double r2 = r * r;
  return r + r * r2 *
                 (-1.0 / 6 +
                  r2 * (1.0 / 120 + r2 * (-1.0 / 5040 +
                                          r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 +
                                                                     r2 * (1.0 / 6227020800 +
                                                                           r2 * (-1.0 / 1307674368000)))))));
}

double cosNear(double r) {
  const double r2 = r * r;
  return 1 + r2 * (-1.0 / 2 +
                   r2 * (1.0 / 24 + r2 * (-1.0 / 720 +
                                          r2 * (1.0 / 40320 +
                                                r2 * (-1.0 / 3628800 +
                                                      r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200)))))));
}

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the nearest whole number, ties
// to even, as nearbyint does in the default rounding mode, without a call into the C library.
constexpr double kRoundingShift = 0x1.8p52;

// x = quarter turns * pi/2 + r, with |r| <= pi/4 (a little more for huge x).
double reduce(double x, int& quarter) {
  if (std::fabs(x) > kReduceExactlyAbove) x = std::fmod(x, 2 * kPi);
  const double turns = x * kTwoOverPi;
  // Most angles the physics turns are within an eighth of a turn: k is 0 and r is x itself.
  if (std::fabs(turns) < 0.5) {
    quarter = 0;
    return x;
  }
  const double k = (turns + kRoundingShift) - kRoundingShift;
  quarter = static_cast<int>(static_cast<long long>(k) & 3);
  return (x - k * kHalfPiHead) - k * kHalfPiTail;
}

void sinCos(float x, double& s, double& c) {
  int quarter = 0;
  const double r = reduce(x, quarter);
  const double sr = sinNear(r), cr = cosNear(r);
  switch (quarter) {
    case 0:
      s = sr, c = cr;
      break;
    case 1:
      s = cr, c = -sr;
      break;
    case 2:
      s = -sr, c = -cr;
      break;
    default:
      s = -cr, c = sr;
      break;
  }
}

// atan(t) for t >= 0: 1/t beyond 1, then three halvings of the angle
// (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) leave t <= tan(pi/32) for a short series.
double atanPositive(double t) {
  const bool inverted = t > 1;
  if (inverted) t = 1 / t;
  for (int i = 0; i < 3; ++i) t = t / (1 + std::sqrt(1 + t * t));
  const double t2 = t * t;
  const double a =
      t * (1 + t2 * (-1.0 / 3 +
                     t2 * (1.0 / 5 +
                           t2 * (-1.0 / 7 +
                                 t2 * (1.0 / 9 + t2 * (-1.0 / 11 + t2 * (1.0 / 13 + t2 * (-1.0 / 15))))))));
  return inverted ? (kHalfPi - 8 * a) + kHalfPiLow : 8 * a;
}

}  // namespace

namespace host {

float floatSin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0) return x;  // keeps the sign of zero
  double s, c;
  sinCos(x, s, c);
  return static_cast<float>(s);
}

float floatCos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  double s, c;
  sinCos(x, s, c);
  return static_cast<float>(c);
}

void floatSinCos(float x, float& sine, float& cosine) {
  if (!std::isfinite(x)) {
    sine = cosine = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  double s, c;
  sinCos(x, s, c);
  sine = x == 0 ? x : static_cast<float>(s);
  cosine = static_cast<float>(c);
}

float floatAtan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  double a;
  if (std::isinf(x) && std::isinf(y)) {
    a = x > 0 ? kPi / 4 : 3 * kPi / 4;
  } else if (std::isinf(x)) {
    a = x > 0 ? 0 : kPi;
  } else if (std::isinf(y) || x == 0) {
    a = y == 0 ? (std::signbit(x) ? kPi : 0) : kHalfPi;
  } else {
    a = atanPositive(std::fabs(static_cast<double>(y)) / std::fabs(static_cast<double>(x)));
    if (x < 0) a = kPi - a;
  }
  return static_cast<float>(std::copysign(a, static_cast<double>(y)));
}

}  // namespace host
