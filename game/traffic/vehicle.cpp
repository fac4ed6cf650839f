/*
 * Drives a road vehicle by setting its velocity each frame until a tilt or, for trucks, a
 * collision clears carsRun. After that, vehicles with the brakes rule slow down step by step.
 * Leaving the road destroys the object and tells its spawner through leaveSpawner, which keeps the
 * live count right.
 */
#include "game/traffic/vehicle.h"

#include <algorithm>

#include "game/traffic/kick.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
constexpr float kSideKick = 1500.1f;
constexpr float kSpinKick = 2050.1f;
// Taken off per frame, not per second: from speed 2.5 a truck needs about 125 frames to halt.
constexpr float kBrakePerFrame = 0.02f;
}  // namespace

void Vehicle::update() {
  if (tilted()) {
    carsRun = false;
    speed = 0;
  }
  if (carsRun)
    gameObject().get<host::Body2D>().setVelocity({rules_.direction * speed, 0});
  else if (rules_.brakes)
    brake();
  if (leftTheRoad()) {
    destroy(gameObject());
    leaveSpawner();
  }
}

void Vehicle::onMouseDown() {
  if (!superShakeQuake(*this)) return;
  tintWavesRed(*this);
  const float r1 = engine().random.range(-1.0f, 1.0f);
  const float r2 = engine().random.range(0.5f, 2.5f);
  host::Body2D& body = gameObject().get<host::Body2D>();
  body.addForce({r1 * kSideKick, 0});
  body.addForce({0, r2 * rules_.kickUp});
  body.addTorque(r1 * kSpinKick);
  speed = 0;
  spawnAtTouch(*this, rockFx, kRockDepth);
  sendMessage("Button sound", "sound_impact");
}

void Vehicle::stopOnCar(const host::Collision2D& contact) {
  if (contact.gameObject && contact.gameObject->tag() == "cars") carsRun = false;
}

bool Vehicle::tilted() const {
  const float angle = gameObject().rotation();
  // Upright lies at both ends of the circle: a limit of 10 means tilted between 10 and 350
  // degrees.
  return angle > rules_.tiltLimit && angle < 360 - rules_.tiltLimit;
}

bool Vehicle::leftTheRoad() const {
  const host::Vec3 at = gameObject().position();
  const bool pastEdge = rules_.direction < 0 ? at.x < -kRemoveEdgeX : at.x > kRemoveEdgeX;
  return pastEdge || at.y < kRemoveBelowY;
}

void Vehicle::brake() {
  // Clamped at zero so that braking never turns into driving backwards.
  speed = std::max(speed - kBrakePerFrame, 0.0f);
  gameObject().get<host::Body2D>().setVelocity({rules_.direction * speed, 0});
}

}  // namespace game
