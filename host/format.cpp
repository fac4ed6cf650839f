#include "host/format.h"

#include <charconv>
#include <cmath>

namespace host {

std::string formatNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also turns -0 into 0
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string formatNumber(double value) {
  return formatNumber(static_cast<float>(value));
}

std::string formatNumber(int value) {
  return std::to_string(value);
}

}  // namespace host
