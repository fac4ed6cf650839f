#include "game/city/shake_house_big.h"

#include "game/city/sway.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_house_big> registration("shake_house_big");

// Compared in double precision, so a sink of 0.3 in single precision scores.
constexpr double kSinkToScore = 0.3;
constexpr int kScore = 1;
constexpr float kSideFrom = -1, kSideTo = 1;
constexpr float kLiftFrom = -0.5f, kLiftTo = 0.5f;
constexpr float kSideFactor = 1.8f;
constexpr float kLiftFactor = 3.0f;
}  // namespace

void shake_house_big::registerClass(host::ClassBuilder<shake_house_big>& c) {
  c.field("ShakeForce", &shake_house_big::ShakeForce)
      .field("fixRate", &shake_house_big::fixRate)
      .field("oldPos", &shake_house_big::oldPos)
      .field("newPos", &shake_house_big::newPos)
      .field("scoreAdded", &shake_house_big::scoreAdded)
      .field("getScoreDisttance", &shake_house_big::getScoreDisttance)
      .field("scoreValue", &shake_house_big::scoreValue);
}

void shake_house_big::awake() {
  oldPos = gameObject().position().y;
}

void shake_house_big::update() {
  newPos = gameObject().position().y;
  const float sink = oldPos - newPos;
  if (!scoreAdded && static_cast<double>(sink) > kSinkToScore) {
    scoreAdded = true;
    sway::creditSink(*this, kScore);
  }
  const float level = sway::shakeLevel(*this);
  if (level > sway::kPushFromLevel) push(level);
}

void shake_house_big::push(float level) {
  fixRate = sway::frameFactor(engine().time.unscaledDeltaTime);
  const float side = engine().random.range(kSideFrom, kSideTo);
  const float lift = engine().random.range(kLiftFrom, kLiftTo);
  ShakeForce = level;
  host::Body2D& body = gameObject().get<host::Body2D>();
  body.addForce({ShakeForce * side * kSideFactor * fixRate, 0});
  body.addForce({0, ShakeForce * lift * kLiftFactor * fixRate});
}

}  // namespace game
