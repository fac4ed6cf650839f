// The title's ground on "earth-06": its own shake level starts the title.
#pragma once

#include "host/registry.h"

namespace game {

class opening : public host::Behaviour {
 public:
  float currentLevel = 0;

  static void registerClass(host::ClassBuilder<opening>& c);
};

}  // namespace game
