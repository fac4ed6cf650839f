/*
 * Overwrites the shake meter's level with 0 on each update, since a single reset would not hold
 * against later changes, and leaves closing to the shared panel code.
 */
#include "game/device/battery_menu.h"

#include "game/device/low_battery_panel.h"
#include "game/quake/shake_degree_ui.h"

namespace game {

namespace {
const host::ClassRegistration<BatteryMenu> registration("BatteryMenu");
}  // namespace

void BatteryMenu::registerClass(host::ClassBuilder<BatteryMenu>& c) {
  c.method("closeLowBattMenu", &BatteryMenu::closeLowBattMenu);
}

void BatteryMenu::update() {
  find("Main Camera").get<shakeDegreeUI>().currentLevel = 0;
}

void BatteryMenu::closeLowBattMenu() {
  closeLowBatteryPanel(*this);
}

}  // namespace game
