// Tints a building: every sprite of its object and descendants takes the colour at creation.
#pragma once

#include "host/registry.h"

namespace game {

class newColor : public host::Behaviour {
 public:
  host::Color newcolor;

  void awake() override;

  static void registerClass(host::ClassBuilder<newColor>& c);
};

}  // namespace game
