// On the title's lettering: the title clip ends by opening the city.
#pragma once

#include "host/registry.h"

namespace game {

class Play_titleC : public host::Behaviour {
 public:
  void gotoScene_main();

  static void registerClass(host::ClassBuilder<Play_titleC>& c);
};

}  // namespace game
