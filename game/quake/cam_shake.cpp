#include "game/quake/cam_shake.h"

#include "game/quake/shake_degree_ui.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<camShake> registration("camShake");

constexpr float kStillBelow = 5;
// Jitter radius per unit of shake level: about 0.093 world units at the meter's cap of 42.
constexpr float kLevelPerUnit = 450;
}  // namespace

bool camShake::startShake = false;
float camShake::seconds = 0;
bool camShake::started = false;

void camShake::registerClass(host::ClassBuilder<camShake>& c) {
  c.field("quake", &camShake::quake);
}

void camShake::start() {
  camPOS = gameObject().localPosition();
}

void camShake::update() {
  const float level = find(camera_).get<shakeDegreeUI>().currentLevel;
  if (!(level > kStillBelow)) return;
  quake = level / kLevelPerUnit;
  gameObject().setLocalPosition(camPOS + engine().random.insideUnitSphere() * quake);
}

}  // namespace game
