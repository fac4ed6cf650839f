#include "game/quake/game_manager.h"

#include "game/device/low_battery_panel.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<GameManager> registration("GameManager");
}  // namespace

void GameManager::registerClass(host::ClassBuilder<GameManager>& c) {
  c.field("fixTimes", &GameManager::fixTimes)
      .field("batt", &GameManager::batt)
      .field("batteryText", &GameManager::batteryText);
  c.method("addFixTimes", &GameManager::addFixTimes).method("lowBattery", &GameManager::lowBattery);
}

void GameManager::awake() {
  host::ObjectRef& instance = classWide(engine()).instance;
  if (!instance) {
    instance = host::ObjectRef(&gameObject());
    engine().dontDestroyOnLoad(gameObject());
  } else if (instance.get() != &gameObject()) {
    // The copy a later scene brings goes at once; taking it out of lookups now means "GameManager"
    // finds the kept manager even in the frame before the copy is removed.
    gameObject().setActive(false);
    destroy(gameObject());
  }
}

void GameManager::update() {
  batt = classWide(engine()).battLowTimes;
}

void GameManager::addFixTimes() {
  ++fixTimes;
}

void GameManager::lowBattery() {
  openLowBatteryPanel(*this, batteryText);
}

}  // namespace game
