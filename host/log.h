// The host's log: one line per entry, kept for the runner's report and echoed to stderr when asked.
#pragma once

#include <string>
#include <vector>

namespace host {

class Log {
 public:
  static void write(const std::string& line);
  static const std::vector<std::string>& lines();
  static void clear();
  static void setEcho(bool echo);
  // Lines kept in memory are capped so that a long run cannot grow without bound; the count of
  // dropped lines is reported in their place.
  static constexpr size_t kMaxLines = 20000;
};

}  // namespace host
