#include "game/city/shake_house_a.h"

#include "game/city/sway.h"

namespace game {

namespace {
const host::ClassRegistration<shake_houseA, shake_house> registration("shake_houseA");

constexpr shake_house::Push kPush{-1.05f, 1, -0.5f, 0.5f, 1.5f, 2.1f};
}  // namespace

void shake_houseA::update() {
  // Until a quake shows its first magnitude the height is not sampled, so newPos stays 0.
  if (camera.highestMagnitude(*this) > 0) newPos = gameObject().position().y;
  scoreOnce(oldPos - newPos > getScoreDisttance, scoreValue);
  const float level = camera.shakeLevel(*this);
  if (level > sway::kPushFromLevel) push(level, kPush);
}

}  // namespace game
