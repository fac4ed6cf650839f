/*
 * Turns a press into a kick for every body under the object, then shows the effect at the touch
 * point and plays the impact sound. Both the auto-quake flag and superShakeQuake must let the
 * press through first.
 */
#include "game/traffic/shake_click.h"

#include "game/disasters/btn_auto.h"
#include "game/traffic/kick.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<shake_click> registration("shake_click");

constexpr float kSideKick = 150.1f;
constexpr float kUpKick = 200.1f;
}  // namespace

void shake_click::registerClass(host::ClassBuilder<shake_click>& c) {
  c.field("rockFx", &shake_click::rockFx);
}

void shake_click::onMouseDown() {
  if (find("/Canvas/Button_auto").get<btn_auto>().autoEQing || !superShakeQuake(*this)) return;
  tintWavesRed(*this);
  host::Random& random = engine().random;
  for (host::Body2D* part : gameObject().getAllInChildren<host::Body2D>()) {
    // Drawn anew for each part, so the pieces fly apart instead of moving as one.
    const float r1 = random.range(-1.0f, 1.0f);
    const float r2 = random.range(-0.5f, 0.5f);
    part->addForce({r1 * kSideKick, 0});
    part->addForce({0, r2 * kUpKick});
  }
  spawnAtTouch(*this, rockFx, kRockDepth);
  sendMessage("Button sound", "sound_impact");
}

}  // namespace game
