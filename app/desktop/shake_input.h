// The desktop's stand-ins for shaking a phone, turned into the sideways acceleration the game
// reads: a controller's accelerometer when there is one, the Left and Right keys (held, one g
// either way; tapped quickly, a shake), and the mouse moved sideways with its right button held.
// Their readings add up, so a controller lying on the desk leaves the keys working.
#pragma once

#include <optional>

#include "host/math.h"

namespace app {

class ShakeInput {
 public:
  // Horizontal mouse travel that counts as one g within a frame.
  static constexpr float kPixelsPerG = 30;

  void keyDown(bool right);
  void keyUp(bool right);
  void setRightButton(bool held);
  void mouseMotion(float dxPixels);
  // The accelerometer's reading in units of gravity, or nothing when there is none.
  void setSensor(std::optional<host::Vec3> g) { sensor_ = g; }

  // The acceleration of the frame about to run. A key tapped and let go between two frames still
  // shows for this one frame, so no tap is lost.
  host::Vec3 frame();
  // Whether the keys or the mouse asked for shaking in the last frame.
  bool usedLastFrame() const { return used_; }

 private:
  struct Key {
    bool held = false;
    bool tapped = false;
  };
  Key left_, right_;
  bool rightButton_ = false;
  float mouseTravel_ = 0;
  std::optional<host::Vec3> sensor_;
  bool used_ = false;
};

}  // namespace app
