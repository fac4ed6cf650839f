// A building-type button of a replacement menu: buys its type for the slot being replaced.
#pragma once

#include "host/registry.h"

namespace game {

class buttonTower : public host::Behaviour {
 public:
  int thisTowerID = 0;
  int thisCost = 0;

  void OnClick();
  void checkButtonActable();

  static void registerClass(host::ClassBuilder<buttonTower>& c);
};

}  // namespace game
