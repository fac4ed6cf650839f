/*
 * Lowers the live count of "CarsB" as a car leaves, making room for another spawn.
 */
#include "game/traffic/car_move_b.h"

#include "game/traffic/new_car_b.h"

namespace game {

namespace {
const host::ClassRegistration<car_moveB> registration("car_moveB");
}  // namespace

void car_moveB::leaveSpawner() {
  find("CarsB").get<new_CarB>().CarsNumber -= 1;
}

}  // namespace game
