/*
 * Shows and hides the panel through one animator flag; the battery level is read only on opening,
 * so the number does not follow later changes.
 */
#include "game/device/low_battery_panel.h"

#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"

namespace game {

void openLowBatteryPanel(const host::Behaviour& self, const host::CompRef<host::Text>& batteryText) {
  self.find("Menu03").get<host::Animator>().setBool("lowBattery_open", true);
  const float battery = self.engine().device.batteryLevel;
  // A level of 0.5 is written as 50.
  batteryText->text = " " + host::formatNumber(battery * 100);
}

void closeLowBatteryPanel(const host::Behaviour& self) {
  self.find("Menu03").get<host::Animator>().setBool("lowBattery_open", false);
}

}  // namespace game
