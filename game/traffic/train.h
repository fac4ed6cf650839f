// The train on "TrainGroup": crosses the bridge at random, brakes, crashes or falls in strong quakes.
#pragma once

#include "host/registry.h"

namespace game {

class train : public host::Behaviour {
 public:
  bool trainRun = false;
  bool trainStop = false;

  static void registerClass(host::ClassBuilder<train>& c);
};

}  // namespace game
