/*
 * Works on the level kept by the opening behaviour of "earth-06" instead of a shake meter, writing
 * 0 on each update so that a later rise does not last.
 */
#include "game/device/battery_menu_open.h"

#include "game/device/low_battery_panel.h"
#include "game/title/opening.h"

namespace game {

namespace {
const host::ClassRegistration<BatteryMenu_open> registration("BatteryMenu_open");
}  // namespace

void BatteryMenu_open::registerClass(host::ClassBuilder<BatteryMenu_open>& c) {
  c.method("closeLowBattMenu", &BatteryMenu_open::closeLowBattMenu);
}

void BatteryMenu_open::update() {
  find("earth-06").get<opening>().currentLevel = 0;
}

void BatteryMenu_open::closeLowBattMenu() {
  closeLowBatteryPanel(*this);
}

}  // namespace game
