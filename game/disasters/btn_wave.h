// The Super shake button on "Button_wave": arms the tap reactions for two hand-shaken quakes.
#pragma once

#include "host/registry.h"

namespace game {

class btn_wave : public host::Behaviour {
 public:
  int waveCount = 0;

  static void registerClass(host::ClassBuilder<btn_wave>& c);
};

}  // namespace game
