// The sway of a piece of a small building: idle until a quake shows its first magnitude, then
// pushed in proportion to the shake level and to its own gravity scale, which grows with the
// magnitude. Its score test uses a fixed sink; getScoreDisttance is kept for the scene.
#pragma once

#include "game/city/shake_house.h"

namespace game {

class shake_house_small : public shake_house {
 public:
  float ShakeScale = 0;

  shake_house_small() { scoreValue = 2; }
  void update() override;

  static void registerClass(host::ClassBuilder<shake_house_small>& c);
};

}  // namespace game
