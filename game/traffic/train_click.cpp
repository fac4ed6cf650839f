/*
 * Turns an accepted press into a sideways, upward and turning kick on this car, then shows the
 * effect, plays the impact and brakes the train.
 */
#include "game/traffic/train_click.h"

#include "game/traffic/kick.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<train_click> registration("train_click");

constexpr float kSideKick = 260.1f;
constexpr float kUpKick = 280.1f;
constexpr float kSpinKick = 290.1f;
}  // namespace

void train_click::registerClass(host::ClassBuilder<train_click>& c) {
  c.field("rockFx", &train_click::rockFx);
}

void train_click::onMouseDown() {
  if (!superShakeQuake(*this)) return;
  tintWavesRed(*this);
  const float r1 = engine().random.range(-1.0f, 1.0f);
  // Stays positive, so the vertical kick always has the same sign, from about 140 to 700.
  const float r2 = engine().random.range(0.5f, 2.5f);
  host::Body2D& car = gameObject().get<host::Body2D>();
  car.addForce({r1 * kSideKick, 0});
  car.addForce({0, r2 * kUpKick});
  // Reuses r1, tying the spin's direction and strength to the sideways kick.
  car.addTorque(r1 * kSpinKick);
  spawnAtTouch(*this, rockFx, kRockDepth);
  sendMessage("Button sound", "sound_impact");
  sendMessage("TrainGroup", "TrainStop");
}

}  // namespace game
