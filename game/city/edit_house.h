// Follows edit mode's switch: flipped by each press of the edit button.
#pragma once

#include "host/registry.h"

namespace game {

class edit_house : public host::Behaviour {
 public:
  bool startEditHouse = false;

  void isEditHouse() { startEditHouse = !startEditHouse; }

  static void registerClass(host::ClassBuilder<edit_house>& c);
};

}  // namespace game
