// An object that follows the pointer while it is dragged, in any mode.
#pragma once

#include "host/registry.h"

namespace game {

class drag_house : public host::Behaviour {
 public:
  void onMouseDrag() override;

  static void registerClass(host::ClassBuilder<drag_house>& c);
};

}  // namespace game
