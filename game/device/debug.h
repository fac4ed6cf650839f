// A readout of the shake level in the text "current_level".
#pragma once

#include "host/registry.h"

namespace game {

class debug : public host::Behaviour {
 public:
  void update() override;

  static void registerClass(host::ClassBuilder<debug>& c);
};

}  // namespace game
