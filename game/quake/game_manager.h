// The persistent game manager: kept alive across scene loads; counts finished quakes and the
// low-battery starts of this app run.
#pragma once

#include "host/registry.h"

namespace game {

class GameManager : public host::Behaviour {
 public:
  int fixTimes = 0;
  // Class-wide: survives scene loads for the life of the process. Starts at -1.
  static int battLowTimes;

  static void registerClass(host::ClassBuilder<GameManager>& c);
};

}  // namespace game
