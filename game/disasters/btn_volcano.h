// The volcano button on "Button_Vocano": buys a volcano that erupts when tapped often enough.
#pragma once

#include "host/registry.h"

namespace game {

class btn_volcano : public host::Behaviour {
 public:
  int Vcount = 0;

  static void registerClass(host::ClassBuilder<btn_volcano>& c);
};

}  // namespace game
