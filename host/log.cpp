/*
 * Appends lines up to the cap, then turns the last one into a running count; the echo gets every
 * line.
 */
#include "host/log.h"

#include <cstdio>

namespace host {

void Log::write(const std::string& line) {
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  if (lines_.size() < kMaxLines) {
    lines_.push_back(line);
  } else {
    ++dropped_;
    lines_.back() = "(" + std::to_string(dropped_) + " more log lines dropped)";
  }
}

void Log::clear() {
  lines_.clear();
  dropped_ = 0;
}

}  // namespace host
