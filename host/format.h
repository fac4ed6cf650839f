// The one number formatter: every text, the log and the runner's JSON show numbers through it.
#pragma once

#include <string>

namespace host {

// Shortest decimal form of a float in single precision: 0.58 -> "0.58", 7.0 -> "7", 1e-7 -> "1e-07".
std::string formatNumber(float value);
std::string formatNumber(double value);
std::string formatNumber(int value);

// formatNumber's text found with printf and strtof alone: the same text as std::to_chars's
// shortest form, for standard libraries that have no float to_chars (the browser build's).
std::string shortestDecimal(float value);

}  // namespace host
