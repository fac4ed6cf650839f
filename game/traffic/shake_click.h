// A pressable piece of scenery made of several bodies: with Super shake, a press during a
// hand-shaken quake kicks all its parts.
#pragma once

#include "host/registry.h"

namespace game {

class shake_click : public host::Behaviour {
 public:
  host::ObjectRef rockFx;

  void onMouseDown() override;

  static void registerClass(host::ClassBuilder<shake_click>& c);
};

}  // namespace game
