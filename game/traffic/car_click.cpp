/*
 * Kicks the pressed body with a random force while quakeRunning holds, after turning the wave
 * sprites red.
 */
#include "game/traffic/car_click.h"

#include "game/traffic/kick.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<carClick> registration("carClick");

constexpr float kSideKick = 500.1f;
constexpr float kUpKick = 1550.1f;
}  // namespace

void carClick::registerClass(host::ClassBuilder<carClick>&) {}

void carClick::onMouseDown() {
  if (!quakeRunning(*this)) return;
  tintWavesRed(*this);
  const float r1 = engine().random.range(-1.0f, 1.0f);
  // The range is symmetric, so a press can push down as well as up, by at most about 3875.
  const float r2 = engine().random.range(-2.5f, 2.5f);
  host::Body2D& body = gameObject().get<host::Body2D>();
  body.addForce({r1 * kSideKick, 0});
  body.addForce({0, r2 * kUpKick});
}

}  // namespace game
