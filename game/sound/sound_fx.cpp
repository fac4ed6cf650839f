#include "game/sound/sound_fx.h"

#include "game/quake/game_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<soundFX> registration("soundFX");

// The siren is at full volume at 180, far above the meter's cap: 0.1 at level 18.
constexpr float kSirenLevelPerVolume = 180;
constexpr float kSirenAbove = 10;
// One draw in this many picks each of the random quake noises.
constexpr int kNoiseDraws = 280;
}  // namespace

void soundFX::registerClass(host::ClassBuilder<soundFX>& c) {
  c.field("soundClip", &soundFX::soundClip)
      .field("alarm02", &soundFX::alarm02)
      .field("alarm02_Volume", &soundFX::alarm02_Volume);
  c.method("sound_fix03", &soundFX::sound_fix03)
      .method("sound_puppy21", &soundFX::sound_puppy21)
      .method("sound_dog01b", &soundFX::sound_dog01b)
      .method("sound_tasumi", &soundFX::sound_tasumi)
      .method("sound_ocean01s", &soundFX::sound_ocean01s)
      .method("sound_click", &soundFX::sound_click)
      .method("sound_rebuiled", &soundFX::sound_rebuiled)
      .method("sound_BGMstart", &soundFX::sound_BGMstart)
      .method("sound_ding", &soundFX::sound_ding)
      .method("sound_dong", &soundFX::sound_dong)
      .method("sound_BigBoat", &soundFX::sound_BigBoat)
      .method("sound_welding", &soundFX::sound_welding)
      .method("sound_impact", &soundFX::sound_impact)
      .method("sound_click02", &soundFX::sound_click02)
      .method("sound_train_in", &soundFX::sound_train_in)
      .method("sound_train_break", &soundFX::sound_train_break)
      .method("sound_train_crash", &soundFX::sound_train_crash)
      .method("sound_EQ", &soundFX::sound_EQ)
      .method("random_sound", &soundFX::random_sound);
}

float soundFX::shakeLevel() const {
  return find(camera_).get<shakeDegreeUI>().currentLevel;
}

void soundFX::play(size_t slot, float volumeScale) {
  gameObject().get<host::AudioSource>().playOneShot(soundClip.at(slot), volumeScale);
}

void soundFX::update() {
  alarm02_Volume = shakeLevel() / kSirenLevelPerVolume;
}

void soundFX::sound_fix03() {
  play(0, 0.4f);
}
void soundFX::sound_puppy21() {
  play(1, 0.5f);
}
void soundFX::sound_dog01b() {
  play(1, 0.5f);
}
void soundFX::sound_tasumi() {
  play(6, 1.2f);
}
void soundFX::sound_ocean01s() {
  play(7, 0.9f);
}
void soundFX::sound_click() {
  play(8, 1.2f);
}

void soundFX::sound_rebuiled() {
  // The fanfare is for a city rebuilt after a quake of this run, never for the first scene.
  if (find("GameManager").get<GameManager>().fixTimes >= 1) play(9, 1.2f);
}

void soundFX::sound_BGMstart() {
  play(11, 0.28f);
}
void soundFX::sound_ding() {
  play(12, 0.7f);
}
void soundFX::sound_dong() {
  play(13, 0.85f);
}
void soundFX::sound_BigBoat() {
  play(15, 1.1f);
}
void soundFX::sound_welding() {
  play(16, 0.2f);
}
void soundFX::sound_impact() {
  play(19, 4);
}
void soundFX::sound_click02() {
  play(20, 1.2f);
}
void soundFX::sound_train_in() {
  play(21, 1.5f);
}
void soundFX::sound_train_break() {
  play(22, 1.5f);
}
void soundFX::sound_train_crash() {
  play(23, 4);
}

// Accepted so that a cue naming it finds a receiver; the quake's rumbles are their own sources.
void soundFX::sound_EQ() {}

void soundFX::random_sound() {
  const int r = engine().random.range(0, kNoiseDraws);
  const float level = shakeLevel();
  if (r == 3 && level > 6) play(4, 0.4f);
  if (r == 2 && level > 3) play(2, 0.7f);
  if (r == 99 && level > 20) play(4, 0.8f);
  if (level > kSirenAbove) {
    alarm02->setVolume(alarm02_Volume);
    if (!alarm02->isPlaying()) alarm02->play();
  }
}

}  // namespace game
