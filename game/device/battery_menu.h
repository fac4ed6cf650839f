// The low-battery panel's behaviour in the main scene: freezes the shaking while it runs.
#pragma once

#include "host/registry.h"

namespace game {

class BatteryMenu : public host::Behaviour {
 public:
  void update() override;
  void closeLowBattMenu();

  static void registerClass(host::ClassBuilder<BatteryMenu>& c);
};

}  // namespace game
