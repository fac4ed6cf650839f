/*
 * Lowers the live count kept by "CarsA" when a truck is removed, freeing its place.
 */
#include "game/traffic/truck_move.h"

#include "game/traffic/new_car.h"

namespace game {

namespace {
const host::ClassRegistration<truck_move> registration("truck_move");
}  // namespace

void truck_move::leaveSpawner() {
  find("CarsA").get<new_car>().CarsNumberA -= 1;
}

}  // namespace game
