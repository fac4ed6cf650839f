// A truck of "CarsA", driving left; once its drive has ended it brakes to a stop.
#pragma once

#include "game/traffic/vehicle.h"

namespace game {

class truck_move : public Vehicle {
 public:
  truck_move() : Vehicle({-1, 10, 3550.1f, true}) {}
  // Running into a car ends the drive; the brake step then slows the truck to a halt.
  void onCollisionEnter2D(const host::Collision2D& contact) override { stopOnCar(contact); }

  static void registerClass(host::ClassBuilder<truck_move>& c) { registerFields(c); }

 private:
  void leaveSpawner() override;
};

}  // namespace game
