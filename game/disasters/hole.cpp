#include "game/disasters/hole.h"

#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"

namespace game {

namespace {
const host::ClassRegistration<hole> registration("hole");

constexpr float kLevelPerSize = 130;
}  // namespace

void hole::registerClass(host::ClassBuilder<hole>& c) {
  c.field("holeSize", &hole::holeSize).field("maxholeSize", &hole::maxholeSize);
}

// The hole only grows: it keeps the largest size the shaking has reached.
void hole::update() {
  holeSize = find(camera_).get<shakeDegreeUI>().currentLevel / kLevelPerSize;
  if (holeSize > maxholeSize) maxholeSize = holeSize;
  gameObject().get<host::Animator>().setFloat("holeTime", maxholeSize);
}

}  // namespace game
