// One particular building of many pieces: drops a random share of them when it is created, and a
// fixed set of nine when the scene asks for its collapse.
#pragma once

#include "host/registry.h"

namespace game {

class tower01 : public host::Behaviour {
 public:
  int maxChance = 0;

  void awake() override;

  void collapse();

  static void registerClass(host::ClassBuilder<tower01>& c);

 private:
  void collapse2();
};

}  // namespace game
