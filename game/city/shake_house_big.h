// The sway of a piece of a big building: samples its height every frame and scores one point once
// it has sunk 0.3 below where it started (its getScoreDisttance and scoreValue are kept for the
// scene; the score test of a big piece uses fixed values).
#pragma once

#include "game/city/shake_house.h"

namespace game {

class shake_house_big : public shake_house {
 public:
  void update() override;
};

}  // namespace game
