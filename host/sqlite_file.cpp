#include "host/sqlite_file.h"

#include <chrono>
#include <ctime>

namespace host {

std::string asideName(const std::string& file) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return file + ".unusable-" + buf + "-" + std::to_string(ms);
}

}  // namespace host
