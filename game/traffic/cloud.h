// What the two cloud layers share: a random start along the layer's height, a drift of a fixed step
// per frame along the cloud's own x axis, and the wrap from past x 12 back to x -12.
#pragma once

#include "host/behaviour.h"

namespace game {

class Cloud : public host::Behaviour {
 public:
  static constexpr float kWrapX = 12;
  static constexpr float kStartSpread = 8;

  void awake() override;
  void update() override;

 protected:
  Cloud(float height, float step) : height_(height), step_(step) {}

 private:
  float height_;
  float step_;  // world units per frame, not per second
};

}  // namespace game
