// A pressable object that bounces at a press during any quake, Super shake or not.
#pragma once

#include "host/registry.h"

namespace game {

class carClick : public host::Behaviour {
 public:
  void onMouseDown() override;

  static void registerClass(host::ClassBuilder<carClick>& c);
};

}  // namespace game
