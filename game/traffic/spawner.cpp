/*
 * Decides one timer tick for a vehicle spawner: the quake limit, the chance draw and the two caps
 * must all pass before a random vehicle is created. The caller keeps the count, using the returned
 * bool.
 */
#include "game/traffic/spawner.h"

#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/engine.h"

namespace game {

namespace {
// No vehicle comes once the scene's highest magnitude is 8 or more.
constexpr float kNoTrafficFrom = 8;
}  // namespace

bool spawnVehicle(host::Behaviour& spawner, const std::vector<host::ObjectRef>& cars,
                  const std::vector<host::ObjectRef>& startcarpos, int count, const SpawnRules& rules) {
  if (!(spawner.find("Main Camera").get<UI>().maxEQ < kNoTrafficFrom)) return false;
  host::Random& random = spawner.engine().random;
  if (random.range(1, rules.chanceTop) != 1) return false;
  if (count >= kMaxVehicles) return false;
  // At 11 frames a second a fourth vehicle is refused; at 12 the cap is 9 again.
  if (spawner.find("Main Camera").get<shakeDegreeUI>().avgFPS < kSlowFPS && count >= kMaxVehiclesSlow)
    return false;
  // The upper bound is exclusive: 4 cars give an index from 0 to 3.
  const int pick = random.range(0, static_cast<int>(cars.size()));
  const float offset = random.range(0.0f, rules.maxOffset);
  const host::Vec3 at = startcarpos.at(0)->position() + host::Vec3{offset, 0, 0};
  spawner.instantiate(cars.at(static_cast<size_t>(pick)), at, spawner.gameObject().rotation());
  return true;
}

}  // namespace game
