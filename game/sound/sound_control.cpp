/*
 * Keeps the master volume, the button's animation and the stored choice in step with soundOn. The
 * stored choice is restored in awake, and each click flips it and stores it again.
 */
#include "game/sound/sound_control.h"

#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<soundControl> registration("soundControl");

const char* const kSoundKey = "soundOnP";
}  // namespace

void soundControl::registerClass(host::ClassBuilder<soundControl>& c) {
  c.field("soundOn", &soundControl::soundOn);
  c.method("click_sound", &soundControl::click_sound);
}

void soundControl::setMasterVolume(float volume) const {
  // Without an audio backend the switch still flips and is stored.
  if (host::AudioBackend* audio = engine().audio) audio->setMasterVolume(volume);
}

void soundControl::awake() {
  host::Animator& button = find("Button Sound2").get<host::Animator>();
  if (!engine().store->hasKey(kSoundKey)) {
    // Nothing stored yet means on; the key is first written by a click.
    soundOn = 1;
    button.setBool("soundOn", true);
    return;
  }
  soundOn = engine().store->getInt(kSoundKey);
  // Any other stored value leaves the switch and the volume as they are.
  if (soundOn == 0) {
    button.setBool("soundOn", false);
    setMasterVolume(0);
  } else if (soundOn == 1) {
    button.setBool("soundOn", true);
    setMasterVolume(1);
  }
}

void soundControl::click_sound() {
  host::Animator& button = find("Button Sound2").get<host::Animator>();
  // Only 0 counts as off, so a click turns any other stored value off.
  if (soundOn != 0) {
    setMasterVolume(0);
    sendMessage("Button sound", "sound_click");
    soundOn = 0;
    button.setBool("soundOn", false);
    engine().store->setInt(kSoundKey, 0);
  } else {
    soundOn = 1;
    setMasterVolume(1);
    button.setBool("soundOn", true);
    // Sent after the volume is back up, so that the click can be heard.
    sendMessage("Button sound", "sound_click");
    engine().store->setInt(kSoundKey, 1);
  }
}

}  // namespace game
