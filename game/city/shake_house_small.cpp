/*
 * Takes a piece through one frame in a fixed order: wait for a magnitude, test the sink for a
 * score, then push if the level is high enough.
 */
#include "game/city/shake_house_small.h"

#include "game/city/sway.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_house_small, shake_house> registration("shake_house_small");

constexpr float kSinkToScore = 0.5f;
constexpr shake_house::Push kPush{-1.05f, 1, -0.5f, 0.5f, 1.2f, 1.6f};
}  // namespace

void shake_house_small::registerClass(host::ClassBuilder<shake_house_small>& c) {
  c.field("ShakeScale", &shake_house_small::ShakeScale);
}

void shake_house_small::update() {
  if (!(camera.highestMagnitude(*this) > 0)) return;
  newPos = gameObject().position().y;
  scoreOnce(oldPos - newPos > kSinkToScore, scoreValue);
  const float level = camera.shakeLevel(*this);
  if (!(level > sway::kPushFromLevel)) return;
  // Read again before each push, so a gravity scale changed during the quake counts at once.
  ShakeScale = sway::bodyOf(*this).gravityScale();
  push(level, kPush, ShakeScale);
}

}  // namespace game
