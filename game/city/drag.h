// Dragging a building along the ground in edit mode, on the building's root. A building dropped
// where it overlaps another glides back to its last accepted place.
#pragma once

#include "host/registry.h"

namespace game {

class drag : public host::Behaviour {
 public:
  // The glide home, in world units per second of game time.
  static constexpr float kGlideSpeed = 60;
  // The pointer's depth from the camera: the plane the city stands on.
  static constexpr float kPointerDepth = 15.48f;

  host::Vec3 prePos;
  // Only y is used: the fixed screen height, in pixels, at which the pointer is projected.
  host::Vec3 housePos;
  host::Vec3 OriginPos;
  bool MovingBack = false;

  void awake() override;
  void update() override;
  void onMouseDown() override;
  void onMouseDrag() override;
  void onMouseUp() override;
  void onTriggerEnter2D(host::Collider2D& other) override;
  void onTriggerExit2D(host::Collider2D& other) override;

  static void registerClass(host::ClassBuilder<drag>& c);

 private:
  bool editing() const;
  // The pointer's point on the building's line: only its horizontal position counts.
  host::Vec3 pointerPoint() const;
};

}  // namespace game
