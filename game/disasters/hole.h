// A crack animation that follows the strongest shaking seen so far through the animator float
// "holeTime" of its own object.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class hole : public host::Behaviour {
 public:
  float holeSize = 0;
  float maxholeSize = 0;

  void update() override;

  static void registerClass(host::ClassBuilder<hole>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
