// A log: one line per entry, kept for the runner's report and echoed to stderr when asked. Each
// engine has its own; the parts it drives (store, audio, services) write to the one they are given.
#pragma once

#include <string>
#include <vector>

namespace host {

class Log {
 public:
  void write(const std::string& line);
  const std::vector<std::string>& lines() const { return lines_; }
  void clear();
  void setEcho(bool echo) { echo_ = echo; }
  // Lines kept in memory are capped so that a long run cannot grow without bound; the count of
  // dropped lines is reported in their place.
  static constexpr size_t kMaxLines = 20000;

 private:
  std::vector<std::string> lines_;
  size_t dropped_ = 0;
  bool echo_ = false;
};

}  // namespace host
