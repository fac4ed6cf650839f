// The standard sway of a building piece: pushed by random forces while the shake level is high,
// and scoring once when it has sunk far enough below where it started.
#pragma once

#include "game/city/shake_house.h"

namespace game {

class shake_houseA : public shake_house {
 public:
  void update() override;
};

}  // namespace game
