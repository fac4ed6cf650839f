/*
 * Supplies the steps that a sway class calls from its own update. awake fixes the start height,
 * the class judges the sinking against it and passes the verdict to scoreOnce, and push turns the
 * shake level into force.
 */
#include "game/city/shake_house.h"

#include "game/city/sway.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_house> registration("shake_house");
}  // namespace

void shake_house::registerClass(host::ClassBuilder<shake_house>& c) {
  c.field("ShakeForce", &shake_house::ShakeForce)
      .field("fixRate", &shake_house::fixRate)
      .field("oldPos", &shake_house::oldPos)
      .field("newPos", &shake_house::newPos)
      .field("scoreAdded", &shake_house::scoreAdded)
      .field("getScoreDisttance", &shake_house::getScoreDisttance)
      .field("scoreValue", &shake_house::scoreValue);
}

void shake_house::awake() {
  oldPos = gameObject().position().y;
}

void shake_house::scoreOnce(bool sunk, int value) {
  if (scoreAdded || !sunk) return;
  // Never reset here, so a piece that rises and sinks again earns nothing more.
  scoreAdded = true;
  sway::creditSink(*this, value);
}

void shake_house::push(float level, const Push& p, float scale) {
  host::Engine& e = engine();
  fixRate = sway::frameFactor(e.time.unscaledDeltaTime);
  const float side = e.random.range(p.sideFrom, p.sideTo);
  const float lift = e.random.range(p.liftFrom, p.liftTo);
  ShakeForce = level;
  host::Body2D& body = sway::bodyOf(*this);
  // Level 4, a side draw of 0.5 and a side factor of 1.5, with fixRate and scale at 1, give a
  // sideways force of 3.
  body.addForce({ShakeForce * side * p.sideFactor * fixRate * scale, 0});
  body.addForce({0, ShakeForce * lift * p.liftFactor * fixRate * scale});
}

}  // namespace game
