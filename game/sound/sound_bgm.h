// The quake rumble: its own audio source, louder as the shake level grows (full from level 15).
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class soundBGM : public host::Behaviour {
 public:
  float EQ_volume = 0;

  void update() override;

  static void registerClass(host::ClassBuilder<soundBGM>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
