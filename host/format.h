// The one number formatter: every text, the log and the runner's JSON show numbers through it.
#pragma once

#include <string>

namespace host {

// Shortest decimal form of a float in single precision: 0.58 -> "0.58", 7.0 -> "7", 1e-7 -> "1e-07".
std::string formatNumber(float value);
std::string formatNumber(double value);
std::string formatNumber(int value);

}  // namespace host
