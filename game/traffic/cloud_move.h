// The high clouds: drift right at 0.006 a frame along y 2.
#pragma once

#include "game/traffic/cloud.h"
#include "host/registry.h"

namespace game {

class cloud_move : public Cloud {
 public:
  cloud_move() : Cloud(2, 0.006f) {}

  static void registerClass(host::ClassBuilder<cloud_move>& c);
};

}  // namespace game
