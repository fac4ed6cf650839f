// The marker of a repair group's scaffolding: no fields and no steps of its own.
#pragma once

#include "host/registry.h"

namespace game {

class Fix : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<Fix>& c);
};

}  // namespace game
