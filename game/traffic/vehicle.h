// What the four road vehicles share: driving by velocity until a tilt ends the drive, removal past
// the screen edge or far below the road, and the Super shake kick. Each vehicle class fixes its
// direction, tilt limit, removal edge, spawner and kick in a VehicleRules.
#pragma once

#include "host/registry.h"

namespace game {

struct VehicleRules {
  float direction;  // -1 drives left, +1 right
  float tiltLimit;  // degrees either way; beyond it the drive ends for good
  float kickUp;     // factor of the vertical kick
  bool brakes;      // trucks brake to a stop once their drive has ended
};

class Vehicle : public host::Behaviour {
 public:
  host::ObjectRef rockFx;
  bool carsRun = true;
  float speed = 2.5f;

  // Removed when its world x passes this edge (left-driving vehicles: below -14, right: above 14)
  // or its world y is below kRemoveBelowY, both strictly.
  static constexpr float kRemoveEdgeX = 14;
  static constexpr float kRemoveBelowY = -15;

  void update() override;
  void onMouseDown() override;

 protected:
  explicit Vehicle(const VehicleRules& rules) : rules_(rules) {}
  // Stops driving once it runs into a car (an object tagged "cars"); its brake step then slows it
  // to a halt. Only trucks use it.
  void stopOnCar(const host::Collision2D& contact);
  // The spawner that counts this vehicle.
  virtual void leaveSpawner() = 0;

  template <class T>
  static void registerFields(host::ClassBuilder<T>& c) {
    c.field("rockFx", static_cast<host::ObjectRef T::*>(&T::rockFx))
        .field("carsRun", static_cast<bool T::*>(&T::carsRun))
        .field("speed", static_cast<float T::*>(&T::speed));
  }

 private:
  bool tilted() const;
  bool leftTheRoad() const;
  void brake();

  VehicleRules rules_;
};

}  // namespace game
