// The fault button on "Button_fault": buys a ground fault that opens cracks and strengthens taps.
#pragma once

#include "host/registry.h"

namespace game {

class btn_fault : public host::Behaviour {
 public:
  int Fcount = 0;
  bool faultOn = false;

  static void registerClass(host::ClassBuilder<btn_fault>& c);
};

}  // namespace game
