/*
 * Lowers the live count of "CarsA" as a car leaves, making room for another spawn.
 */
#include "game/traffic/car_move.h"

#include "game/traffic/new_car.h"

namespace game {

namespace {
const host::ClassRegistration<car_move> registration("car_move");
}  // namespace

void car_move::leaveSpawner() {
  find("CarsA").get<new_car>().CarsNumberA -= 1;
}

}  // namespace game
