/*
 * Ticks at 1, 2.7, 4.4 and so on, and at each tick lets spawnVehicle decide whether a vehicle
 * appears.
 */
#include "game/traffic/new_car.h"

#include "game/traffic/spawner.h"

namespace game {

namespace {
const host::ClassRegistration<new_car> registration("new_car");

constexpr SpawnRules kRules{3, 0.7f};
constexpr float kFirstTick = 1;
constexpr float kTickEvery = 1.7f;
}  // namespace

void new_car::registerClass(host::ClassBuilder<new_car>& c) {
  c.field("cars", &new_car::cars)
      .field("startcarpos", &new_car::startcarpos)
      .field("CarsNumberA", &new_car::CarsNumberA);
  c.method("Inst_cars", &new_car::Inst_cars);
}

void new_car::awake() {
  invokeRepeating("Inst_cars", kFirstTick, kTickEvery);
}

void new_car::Inst_cars() {
  // Only a real spawn is counted; car_move::leaveSpawner takes it off again, so the two must stay
  // paired.
  if (spawnVehicle(*this, cars, startcarpos, CarsNumberA, kRules)) CarsNumberA += 1;
}

}  // namespace game
