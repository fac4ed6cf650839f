// A diagnostic trigger: logs "12345" whenever a collider enters it.
#pragma once

#include "host/registry.h"

namespace game {

class tower_collide : public host::Behaviour {
 public:
  void onTriggerEnter2D(host::Collider2D& other) override;

  static void registerClass(host::ClassBuilder<tower_collide>& c);
};

}  // namespace game
