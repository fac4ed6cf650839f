// The edit-mode button on "Button_move".
#pragma once

#include "host/registry.h"

namespace game {

class btn_editHouse : public host::Behaviour {
 public:
  bool startEditHouse = false;

  static void registerClass(host::ClassBuilder<btn_editHouse>& c);
};

}  // namespace game
