/*
 * Ticks at 1, 2.2, 3.4 and so on, and at each tick lets spawnVehicle decide whether a vehicle
 * appears.
 */
#include "game/traffic/new_car_b.h"

#include "game/traffic/spawner.h"

namespace game {

namespace {
const host::ClassRegistration<new_CarB> registration("new_CarB");

constexpr SpawnRules kRules{4, 0};
constexpr float kFirstTick = 1;
constexpr float kTickEvery = 1.2f;
}  // namespace

void new_CarB::registerClass(host::ClassBuilder<new_CarB>& c) {
  c.field("cars", &new_CarB::cars)
      .field("startcarpos", &new_CarB::startcarpos)
      .field("CarsNumber", &new_CarB::CarsNumber);
  c.method("Inst_cars", &new_CarB::Inst_cars);
}

void new_CarB::awake() {
  // The string must match the name given in registerClass, by which the method is found.
  invokeRepeating("Inst_cars", kFirstTick, kTickEvery);
}

void new_CarB::Inst_cars() {
  if (spawnVehicle(*this, cars, startcarpos, CarsNumber, kRules)) CarsNumber += 1;
}

}  // namespace game
