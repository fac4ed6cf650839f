// The automatic-quake button on "/Canvas/Button_auto": buys a quake that ramps up to a chosen magnitude.
#pragma once

#include "host/registry.h"

namespace game {

class btn_auto : public host::Behaviour {
 public:
  bool autoEQing = false;
  float autoLevel = 0;
  int autoDegree = 0;
  int autoCost = 0;

  static void registerClass(host::ClassBuilder<btn_auto>& c);
};

}  // namespace game
