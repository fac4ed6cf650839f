// A readout of the shake level in the text "current_level".
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class debug : public host::Behaviour {
 public:
  void update() override;

  static void registerClass(host::ClassBuilder<debug>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
  host::KeptLookup levelText_{"current_level"};
};

}  // namespace game
