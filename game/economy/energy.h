// Energy on "energy": drained by shaking, stored fractional, shown whole.
#pragma once

#include "host/registry.h"

namespace game {

class energy : public host::Behaviour {
 public:
  float energyF = 0;
  int energyInt = 0;
  float energyTarget = 0;

  static void registerClass(host::ClassBuilder<energy>& c);
};

}  // namespace game
