// A rock burst spawned at a tap; it removes itself after a moment.
#pragma once

#include "host/registry.h"

namespace game {

class rock : public host::Behaviour {
 public:
  void awake() override;
  void killRock();

  static void registerClass(host::ClassBuilder<rock>& c);
};

}  // namespace game
