// The standard sway of a building piece: pushed by random forces while the shake level is high,
// and scoring once when it has sunk far enough below where it started.
#pragma once

#include "host/registry.h"

namespace game {

class shake_houseA : public host::Behaviour {
 public:
  float ShakeForce = 0;
  float fixRate = 0;
  float oldPos = 0;
  float newPos = 0;
  bool scoreAdded = false;
  float getScoreDisttance = 1.2f;
  int scoreValue = 1;

  void awake() override;
  void update() override;

  static void registerClass(host::ClassBuilder<shake_houseA>& c);

 private:
  void push(float level);
};

}  // namespace game
