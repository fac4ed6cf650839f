#include "game/city/shake_house_big.h"

#include "game/city/sway.h"

namespace game {

namespace {
const host::ClassRegistration<shake_house_big, shake_house> registration("shake_house_big");

// Compared in double precision, so a sink of 0.3 in single precision scores.
constexpr double kSinkToScore = 0.3;
constexpr int kScore = 1;
constexpr shake_house::Push kPush{-1, 1, -0.5f, 0.5f, 1.8f, 3.0f};
}  // namespace

void shake_house_big::update() {
  newPos = gameObject().position().y;
  const float sink = oldPos - newPos;
  scoreOnce(static_cast<double>(sink) > kSinkToScore, kScore);
  const float level = camera.shakeLevel(*this);
  if (level > sway::kPushFromLevel) push(level, kPush);
}

}  // namespace game
