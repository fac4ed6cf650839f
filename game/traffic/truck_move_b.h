// A truck of "CarsB", driving right; once its drive has ended it brakes to a stop.
#pragma once

#include "game/traffic/vehicle.h"

namespace game {

class truck_moveB : public Vehicle {
 public:
  truck_moveB() : Vehicle({1, 20, 3550.1f, true}) {}
  // Running into a car ends the drive; the brake step then slows the truck to a halt.
  void onCollisionEnter2D(const host::Collision2D& contact) override { stopOnCar(contact); }

  static void registerClass(host::ClassBuilder<truck_moveB>& c) { registerFields(c); }

 private:
  void leaveSpawner() override;
};

}  // namespace game
