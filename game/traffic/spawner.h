// What the two vehicle spawners share: the chance, quake and cap tests of one timer tick, and the
// new vehicle at the first spawn point.
#pragma once

#include <vector>

#include "host/behaviour.h"

namespace game {

struct SpawnRules {
  int chanceTop;    // one tick in (chanceTop - 1) creates a vehicle: the draw from [1, chanceTop) must be 1
  float maxOffset;  // the new vehicle starts up to this far right of the spawn point
};

// The live-vehicle caps: at most kMaxVehicles, or kMaxVehiclesSlow while the average frame rate is
// below kSlowFPS.
inline constexpr int kMaxVehicles = 9;
inline constexpr int kMaxVehiclesSlow = 3;
inline constexpr float kSlowFPS = 12;

// Runs one timer tick of a spawner whose live count is `count`; returns whether it created a vehicle.
bool spawnVehicle(host::Behaviour& spawner, const std::vector<host::ObjectRef>& cars,
                  const std::vector<host::ObjectRef>& startcarpos, int count, const SpawnRules& rules);

}  // namespace game
