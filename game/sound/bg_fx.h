// A relay for scene cues: asks "Button sound" for the rebuilt-city fanfare.
#pragma once

#include "host/registry.h"

namespace game {

class BGfx : public host::Behaviour {
 public:
  void sound_rebuiled();

  static void registerClass(host::ClassBuilder<BGfx>& c);
};

}  // namespace game
