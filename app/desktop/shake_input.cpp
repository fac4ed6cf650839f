/*
 * Collects input events between frames and turns them into one acceleration per frame; frame()
 * consumes the taps and mouse travel, so call it once a frame.
 */
#include "app/desktop/shake_input.h"

#include <algorithm>

namespace app {

void ShakeInput::keyDown(bool right) {
  Key& k = right ? right_ : left_;
  k.held = true;
  k.tapped = true;
}

void ShakeInput::keyUp(bool right) {
  (right ? right_ : left_).held = false;
}

void ShakeInput::setRightButton(bool held) {
  rightButton_ = held;
  if (!held) mouseTravel_ = 0;
}

void ShakeInput::mouseMotion(float dxPixels) {
  if (rightButton_) mouseTravel_ += dxPixels;
}

host::Vec3 ShakeInput::frame() {
  const bool leftOn = left_.held || left_.tapped, rightOn = right_.held || right_.tapped;
  const float keys = (rightOn ? 1.0f : 0.0f) - (leftOn ? 1.0f : 0.0f);
  // 30 pixels give 1 g, and the clamp holds a fast swipe at 2 g, reached at 60 pixels.
  const float mouse = std::clamp(mouseTravel_ / kPixelsPerG, -2.0f, 2.0f);
  used_ = leftOn || rightOn || mouseTravel_ != 0;
  left_.tapped = right_.tapped = false;
  mouseTravel_ = 0;
  host::Vec3 a = sensor_.value_or(host::Vec3{});
  a.x += keys + mouse;
  return a;
}

}  // namespace app
