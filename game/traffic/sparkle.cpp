/*
 * Draws a number each frame while the main camera's UI reports welding; on the winning draw the
 * particles and the welding sound start together.
 */
#include "game/traffic/sparkle.h"

#include "game/quake/ui.h"
#include "host/audio.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<sparkle> registration("sparkle");
}  // namespace

void sparkle::registerClass(host::ClassBuilder<sparkle>&) {}

void sparkle::update() {
  if (find("Main Camera").get<UI>().isWelding) random_spark();
}

void sparkle::random_spark() {
  // At 60 frames a second, one win in 300 draws averages a flash every 5 s.
  if (engine().random.range(0, kSparkChances) != kSparkDraw) return;
  gameObject().get<host::ParticleEmitter>().play();
  sendMessage("Button sound", "sound_welding");
}

}  // namespace game
