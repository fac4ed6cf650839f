// Facts of the device: battery level and system language, from the OS or from the runner's flags.
#pragma once

#include <string>

namespace host {

struct Device {
  float batteryLevel = 1;       // 0 to 1
  std::string language = "en";  // BCP 47 tag, such as "zh-TW"
  std::string platform = "desktop";
};

// Whether a language tag counts as Traditional Chinese: script Hant, or region TW, HK or MO
// without the script Hans.
bool isTraditionalChinese(const std::string& tag);

}  // namespace host
