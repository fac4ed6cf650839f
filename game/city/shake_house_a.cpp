#include "game/city/shake_house_a.h"

#include "game/city/sway.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_houseA> registration("shake_houseA");

constexpr float kSideFrom = -1.05f, kSideTo = 1;
constexpr float kLiftFrom = -0.5f, kLiftTo = 0.5f;
constexpr float kSideFactor = 1.5f;
constexpr float kLiftFactor = 2.1f;
}  // namespace

void shake_houseA::registerClass(host::ClassBuilder<shake_houseA>& c) {
  c.field("ShakeForce", &shake_houseA::ShakeForce)
      .field("fixRate", &shake_houseA::fixRate)
      .field("oldPos", &shake_houseA::oldPos)
      .field("newPos", &shake_houseA::newPos)
      .field("scoreAdded", &shake_houseA::scoreAdded)
      .field("getScoreDisttance", &shake_houseA::getScoreDisttance)
      .field("scoreValue", &shake_houseA::scoreValue);
}

void shake_houseA::awake() {
  oldPos = gameObject().position().y;
}

void shake_houseA::update() {
  // Until a quake shows its first magnitude the height is not sampled, so newPos stays 0.
  if (sway::highestMagnitude(*this) > 0) newPos = gameObject().position().y;
  if (!scoreAdded && oldPos - newPos > getScoreDisttance) {
    scoreAdded = true;
    sway::creditSink(*this, scoreValue);
  }
  const float level = sway::shakeLevel(*this);
  if (level > sway::kPushFromLevel) push(level);
}

void shake_houseA::push(float level) {
  fixRate = sway::frameFactor(engine().time.unscaledDeltaTime);
  const float side = engine().random.range(kSideFrom, kSideTo);
  const float lift = engine().random.range(kLiftFrom, kLiftTo);
  ShakeForce = level;
  host::Body2D& body = gameObject().get<host::Body2D>();
  body.addForce({ShakeForce * side * kSideFactor * fixRate, 0});
  body.addForce({0, ShakeForce * lift * kLiftFactor * fixRate});
}

}  // namespace game
