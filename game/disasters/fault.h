// A crack animation that follows the strongest shaking seen so far through the animator float
// "faultTime" of its own object.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class fault : public host::Behaviour {
 public:
  float faultSize = 0;
  float maxfaultSize = 0;

  void awake() override;
  void update() override;

  static void registerClass(host::ClassBuilder<fault>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
