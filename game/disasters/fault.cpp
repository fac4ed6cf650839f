#include "game/disasters/fault.h"

#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"

namespace game {

namespace {
const host::ClassRegistration<fault> registration("fault");

constexpr float kLevelPerSize = 130;
}  // namespace

void fault::registerClass(host::ClassBuilder<fault>& c) {
  c.field("faultSize", &fault::faultSize).field("maxfaultSize", &fault::maxfaultSize);
}

void fault::awake() {
  gameObject().get<host::Animator>().setFloat("faultTime", 0.3f);
}

// The crack only grows: it keeps the largest size the shaking has reached.
void fault::update() {
  faultSize = find(camera_).get<shakeDegreeUI>().currentLevel / kLevelPerSize;
  if (faultSize > maxfaultSize) maxfaultSize = faultSize;
  gameObject().get<host::Animator>().setFloat("faultTime", maxfaultSize);
}

}  // namespace game
