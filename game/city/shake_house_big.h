// The sway of a piece of a big building: samples its height every frame and scores one point once
// it has sunk 0.3 below where it started.
#pragma once

#include "host/registry.h"

namespace game {

class shake_house_big : public host::Behaviour {
 public:
  float ShakeForce = 0;
  float fixRate = 0;
  float oldPos = 0;
  float newPos = 0;
  bool scoreAdded = false;
  // Kept for the scene; the score test of a big piece uses fixed values.
  float getScoreDisttance = 1.2f;
  int scoreValue = 1;

  void awake() override;
  void update() override;

  static void registerClass(host::ClassBuilder<shake_house_big>& c);

 private:
  void push(float level);
};

}  // namespace game
