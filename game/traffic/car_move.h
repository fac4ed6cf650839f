// A car of "CarsA", driving left.
#pragma once

#include "game/traffic/vehicle.h"

namespace game {

class car_move : public Vehicle {
 public:
  car_move() : Vehicle({-1, 10, 3050.1f, false}) {}

  static void registerClass(host::ClassBuilder<car_move>& c) { registerFields(c); }

 private:
  void leaveSpawner() override;
};

}  // namespace game
