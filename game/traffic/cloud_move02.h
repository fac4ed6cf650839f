// The low clouds: drift right at 0.003 a frame along y 0.3.
#pragma once

#include "game/traffic/cloud.h"
#include "host/registry.h"

namespace game {

class cloud_move02 : public Cloud {
 public:
  cloud_move02() : Cloud(0.3f, 0.003f) {}

  static void registerClass(host::ClassBuilder<cloud_move02>& c);
};

}  // namespace game
