// Facts of the machine the desktop game runs on, as the host's device model wants them.
#pragma once

#include <string>

#include "host/device.h"

namespace app {

// Battery level from the OS, 0 to 1; 1 when the machine runs on mains or cannot tell.
float queryBatteryLevel();
// The user's first preferred locale as a BCP 47 tag ("zh-TW", "en-GB"); "en" when none is known.
std::string querySystemLanguage();
// Both of the above, platform "desktop". Needs no SDL subsystem.
host::Device queryDevice();

}  // namespace app
