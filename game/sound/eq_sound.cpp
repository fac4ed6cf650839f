/*
 * Starts the rumble once, at creation, then sets its volume each frame from the meter on the same
 * object: level 30 gives 0.5.
 */
#include "game/sound/eq_sound.h"

#include "game/quake/shake_degree_ui.h"

namespace game {

namespace {
const host::ClassRegistration<EQsound> registration("EQsound");

constexpr float kFullVolumeLevel = 60;
}  // namespace

void EQsound::registerClass(host::ClassBuilder<EQsound>& c) {
  c.field("soundEQ", &EQsound::soundEQ);
}

void EQsound::awake() {
  soundEQ->play();
}

void EQsound::update() {
  soundEQ->setVolume(gameObject().get<shakeDegreeUI>().currentLevel / kFullVolumeLevel);
}

}  // namespace game
