#include "host/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace host {
namespace {

bool readsBack(const char* text, float value) {
  return std::strtof(text, nullptr) == value;
}

// The digits of `text` ("d.ddde+XX" as printf's %e writes it), and its exponent.
std::string scientificDigits(const char* text, int& exponent) {
  std::string digits;
  const char* p = text;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = *p ? std::atoi(p + 1) : 0;
  return digits;
}

// The digits of `text` ("d.ddde+XX" as printf's %e writes it) one unit higher in their last place.
std::string nextUp(const char* text, int& exponent) {
  std::string digits = scientificDigits(text, exponent);
  int i = static_cast<int>(digits.size()) - 1;
  for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
  if (i >= 0) {
    ++digits[i];
  } else {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  return digits;
}

// The value's shortest digits that read back as it (positive and finite), and the decimal exponent
// of the first digit. At a given length printf rounds to the nearest digits; above a power of two
// the gap to the next float up is twice the gap down, so there the digits one unit higher may read
// back where the nearest do not.
std::string shortestDigits(float value, int& exponent) {
  char buf[32];
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(value));
    if (readsBack(buf, value)) return scientificDigits(buf, exponent);
    int upExponent = 0;
    const std::string up = nextUp(buf, upExponent);
    char candidate[48];
    std::snprintf(candidate, sizeof candidate, "%c.%se%d", up[0], up.c_str() + 1, upExponent);
    if (readsBack(candidate, value)) {
      exponent = upExponent;
      return up;
    }
  }
  std::snprintf(buf, sizeof buf, "%.8e", static_cast<double>(value));  // nine digits always read back
  return scientificDigits(buf, exponent);
}

}  // namespace

std::string shortestDecimal(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  const std::string sign = value < 0 ? "-" : "";
  int exponent = 0;
  std::string digits = shortestDigits(std::fabs(value), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number: padding the digits with zeros gives as many characters as its exact digits,
    // and to_chars takes the exact ones (33565872, not 33565870).
    char whole[48];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  const std::string scientific = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + tail;
  // As to_chars does: the shorter form, fixed when both are as long.
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

// The library's float to_chars where it has one (it is the faster); the browser build's libc++ has
// none.
std::string formatNumber(float value) {
#ifdef __cpp_lib_to_chars
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also turns -0 into 0
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
#else
  return shortestDecimal(value);
#endif
}

std::string formatNumber(double value) {
  return formatNumber(static_cast<float>(value));
}

std::string formatNumber(int value) {
  return std::to_string(value);
}

}  // namespace host
