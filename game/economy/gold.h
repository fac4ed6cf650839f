// Gold on "gold": stored whole, pays repairs and replacement buildings.
#pragma once

#include "host/registry.h"

namespace game {

class gold : public host::Behaviour {
 public:
  int goldInt = 0;
  int repairGold = 0;
  int lackGold = 0;

  static void registerClass(host::ClassBuilder<gold>& c);
};

}  // namespace game
