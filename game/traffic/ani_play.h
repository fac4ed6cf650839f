// Marks an object whose animator plays on its own; the behaviour has no logic.
#pragma once

#include "host/registry.h"

namespace game {

class Ani_play : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<Ani_play>& c);
};

}  // namespace game
