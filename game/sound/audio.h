// A diagnostic music panel drawn in the GUI pass: play, stop and pause the music, and its volume.
#pragma once

#include "host/audio.h"
#include "host/registry.h"

namespace game {

class audio : public host::Behaviour {
 public:
  host::CompRef<host::AudioSource> music;
  float musicVolume = 0;

  void awake() override;
  void onGUI() override;

  static void registerClass(host::ClassBuilder<audio>& c);
};

}  // namespace game
