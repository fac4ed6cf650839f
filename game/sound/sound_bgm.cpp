/*
 * Sets the rumble's volume each frame from the main camera's meter, with no clamp here: level 7.5
 * gives 0.5 and level 30 gives 2.
 */
#include "game/sound/sound_bgm.h"

#include "game/quake/shake_degree_ui.h"
#include "host/audio.h"

namespace game {

namespace {
const host::ClassRegistration<soundBGM> registration("soundBGM");

constexpr float kFullVolumeLevel = 15;
}  // namespace

void soundBGM::registerClass(host::ClassBuilder<soundBGM>& c) {
  c.field("EQ_volume", &soundBGM::EQ_volume);
}

void soundBGM::update() {
  EQ_volume = find(camera_).get<shakeDegreeUI>().currentLevel / kFullVolumeLevel;
  gameObject().get<host::AudioSource>().setVolume(EQ_volume);
}

}  // namespace game
