/*
 * Lowers the live count kept by "CarsB" when a truck is removed, freeing its place.
 */
#include "game/traffic/truck_move_b.h"

#include "game/traffic/new_car_b.h"

namespace game {

namespace {
const host::ClassRegistration<truck_moveB> registration("truck_moveB");
}  // namespace

void truck_moveB::leaveSpawner() {
  find("CarsB").get<new_CarB>().CarsNumber -= 1;
}

}  // namespace game
