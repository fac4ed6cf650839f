/*
 * Passes the scene's cue on by message; soundFX plays it only once fixTimes is at least 1.
 */
#include "game/sound/bg_fx.h"

namespace game {

namespace {
const host::ClassRegistration<BGfx> registration("BGfx");
}  // namespace

void BGfx::registerClass(host::ClassBuilder<BGfx>& c) {
  c.method("sound_rebuiled", &BGfx::sound_rebuiled);
}

void BGfx::sound_rebuiled() {
  sendMessage("Button sound", "sound_rebuiled");
}

}  // namespace game
