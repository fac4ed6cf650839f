// The second quake rumble, on the object of the shake meter: started at creation, louder as the
// shake level grows (full at level 60).
#pragma once

#include "host/audio.h"
#include "host/registry.h"

namespace game {

class EQsound : public host::Behaviour {
 public:
  host::CompRef<host::AudioSource> soundEQ;

  void awake() override;
  void update() override;

  static void registerClass(host::ClassBuilder<EQsound>& c);
};

}  // namespace game
