// An inert gold behaviour: its only operation does nothing.
#pragma once

#include "host/registry.h"

namespace game {

class addGold : public host::Behaviour {
 public:
  void add1000Gold();

  static void registerClass(host::ClassBuilder<addGold>& c);
};

}  // namespace game
