// The low-battery panel, a layer of the animator of "Menu03": it also warns of a device too slow
// for quakes. Opened by the quake panel's checks and the game manager, closed by its button.
#pragma once

#include "host/behaviour.h"
#include "host/widgets.h"

namespace game {

// Opens the panel and writes the battery percentage, after one space, into `batteryText`.
void openLowBatteryPanel(const host::Behaviour& self, const host::CompRef<host::Text>& batteryText);
void closeLowBatteryPanel(const host::Behaviour& self);

}  // namespace game
