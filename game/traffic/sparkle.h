// Welding sparks of a repair group: flash at random while the city is being repaired.
#pragma once

#include "host/registry.h"

namespace game {

class sparkle : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<sparkle>& c);
};

}  // namespace game
