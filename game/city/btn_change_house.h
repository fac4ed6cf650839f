// The change-mode button on "Button_change".
#pragma once

#include "host/registry.h"

namespace game {

class btn_changeHouse : public host::Behaviour {
 public:
  bool startChangeHouse = false;

  static void registerClass(host::ClassBuilder<btn_changeHouse>& c);
};

}  // namespace game
