// The low-battery panel's behaviour in the title scene: holds the title's shake level at 0 while
// it runs.
#pragma once

#include "host/registry.h"

namespace game {

class BatteryMenu_open : public host::Behaviour {
 public:
  void update() override;
  void closeLowBattMenu();

  static void registerClass(host::ClassBuilder<BatteryMenu_open>& c);
};

}  // namespace game
