// Marks the right-hand crack of the fault; the crack is scene art and the class has no logic.
#pragma once

#include "host/registry.h"

namespace game {

class fault_R : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<fault_R>& c);
};

}  // namespace game
