/*
 * Tells Traditional Chinese tags from others by splitting a tag into lower-case parts and weighing
 * script against region.
 */
#include "host/device.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace host {

bool isTraditionalChinese(const std::string& tag) {
  std::vector<std::string> parts;
  std::string part;
  // The added "-" closes the last part, so "zh_TW" gives "zh" and "tw".
  for (char c : tag + "-") {
    if (c == '-' || c == '_') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (parts.empty() || parts[0] != "zh") return false;
  bool hant = false, hans = false, region = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "hant") hant = true;
    if (parts[i] == "hans") hans = true;
    if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") region = true;
  }
  // "zh-Hans-HK" is false: Hans outweighs the region.
  return hant || (region && !hans);
}

}  // namespace host
