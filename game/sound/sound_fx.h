// The sound-effect player on "Button sound": one message per effect, the random quake noises and
// the siren that follows the shake level.
#pragma once

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class soundFX : public host::Behaviour {
 public:
  // Clip names by slot; slots 0 to 23 are played.
  std::vector<std::string> soundClip;
  host::CompRef<host::AudioSource> alarm02;
  float alarm02_Volume = 0;

  void update() override;

  void sound_fix03();
  void sound_puppy21();
  void sound_dog01b();
  void sound_tasumi();
  void sound_ocean01s();
  void sound_click();
  void sound_rebuiled();
  void sound_BGMstart();
  void sound_ding();
  void sound_dong();
  void sound_BigBoat();
  void sound_welding();
  void sound_impact();
  void sound_click02();
  void sound_train_in();
  void sound_train_break();
  void sound_train_crash();
  void sound_EQ();
  void random_sound();

  static void registerClass(host::ClassBuilder<soundFX>& c);

 private:
  void play(size_t slot, float volumeScale);
  float shakeLevel() const;
  mutable host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
