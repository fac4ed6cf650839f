#include "game/city/shake_house_small.h"

#include "game/city/sway.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_house_small> registration("shake_house_small");

constexpr float kSinkToScore = 0.5f;
constexpr float kSideFrom = -1.05f, kSideTo = 1;
constexpr float kLiftFrom = -0.5f, kLiftTo = 0.5f;
constexpr float kSideFactor = 1.2f;
constexpr float kLiftFactor = 1.6f;
}  // namespace

void shake_house_small::registerClass(host::ClassBuilder<shake_house_small>& c) {
  c.field("ShakeForce", &shake_house_small::ShakeForce)
      .field("fixRate", &shake_house_small::fixRate)
      .field("ShakeScale", &shake_house_small::ShakeScale)
      .field("oldPos", &shake_house_small::oldPos)
      .field("newPos", &shake_house_small::newPos)
      .field("scoreAdded", &shake_house_small::scoreAdded)
      .field("getScoreDisttance", &shake_house_small::getScoreDisttance)
      .field("scoreValue", &shake_house_small::scoreValue);
}

void shake_house_small::awake() {
  oldPos = gameObject().position().y;
}

void shake_house_small::update() {
  if (!(sway::highestMagnitude(*this) > 0)) return;
  newPos = gameObject().position().y;
  if (!scoreAdded && oldPos - newPos > kSinkToScore) {
    scoreAdded = true;
    sway::creditSink(*this, scoreValue);
  }
  const float level = sway::shakeLevel(*this);
  if (level > sway::kPushFromLevel) push(level);
}

void shake_house_small::push(float level) {
  host::Body2D& body = gameObject().get<host::Body2D>();
  ShakeScale = body.gravityScale();
  fixRate = sway::frameFactor(engine().time.unscaledDeltaTime);
  const float side = engine().random.range(kSideFrom, kSideTo);
  const float lift = engine().random.range(kLiftFrom, kLiftTo);
  ShakeForce = level;
  body.addForce({ShakeForce * side * kSideFactor * fixRate * ShakeScale, 0});
  body.addForce({0, ShakeForce * lift * kLiftFactor * fixRate * ShakeScale});
}

}  // namespace game
