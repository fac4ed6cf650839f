#include "host/log.h"

#include <cstdio>

namespace host {

namespace {
struct LogState {
  std::vector<std::string> lines;
  size_t dropped = 0;
  bool echo = false;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::write(const std::string& line) {
  LogState& s = state();
  if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
  if (s.lines.size() < kMaxLines) {
    s.lines.push_back(line);
  } else {
    ++s.dropped;
    s.lines.back() = "(" + std::to_string(s.dropped) + " more log lines dropped)";
  }
}

const std::vector<std::string>& Log::lines() { return state().lines; }

void Log::clear() {
  state().lines.clear();
  state().dropped = 0;
}

void Log::setEcho(bool echo) { state().echo = echo; }

}  // namespace host
