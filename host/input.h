// Input of the frame: the device's acceleration and the primary pointer.
#pragma once

#include "host/math.h"

namespace host {

class Input {
 public:
  Vec3 acceleration;         // in units of gravity; x is sideways
  Vec2 pointerPosition;      // screen pixels, origin bottom left, y up
  bool pointerDown = false;  // held now
  bool releasedThisFrame = false;
  bool pressedThisFrame = false;

  bool getMouseButtonUp(int button) const { return button == 0 && releasedThisFrame; }
  bool getMouseButtonDown(int button) const { return button == 0 && pressedThisFrame; }
  bool getMouseButton(int button) const { return button == 0 && pointerDown; }
  Vec3 mousePosition() const { return {pointerPosition.x, pointerPosition.y, 0}; }
};

}  // namespace host
