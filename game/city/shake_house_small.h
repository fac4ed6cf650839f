// The sway of a piece of a small building: idle until a quake shows its first magnitude, then
// pushed in proportion to the shake level and to its own gravity scale, which grows with the
// magnitude.
#pragma once

#include "host/registry.h"

namespace game {

class shake_house_small : public host::Behaviour {
 public:
  float ShakeForce = 0;
  float fixRate = 0;
  float ShakeScale = 0;
  float oldPos = 0;
  float newPos = 0;
  bool scoreAdded = false;
  // Kept for the scene; the score test of a small piece uses a fixed sink.
  float getScoreDisttance = 1.2f;
  int scoreValue = 2;

  void awake() override;
  void update() override;

  static void registerClass(host::ClassBuilder<shake_house_small>& c);

 private:
  void push(float level);
};

}  // namespace game
