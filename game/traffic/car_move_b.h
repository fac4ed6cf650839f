// A car of "CarsB", driving right.
#pragma once

#include "game/traffic/vehicle.h"

namespace game {

class car_moveB : public Vehicle {
 public:
  car_moveB() : Vehicle({1, 20, 3550.1f, false}) {}

  static void registerClass(host::ClassBuilder<car_moveB>& c) { registerFields(c); }

 private:
  void leaveSpawner() override;
};

}  // namespace game
