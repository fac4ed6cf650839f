// A pressable train car: with Super shake, a press during a quake kicks the car and brakes the train.
#pragma once

#include "host/registry.h"

namespace game {

class train_click : public host::Behaviour {
 public:
  host::ObjectRef rockFx;

  void onMouseDown() override;

  static void registerClass(host::ClassBuilder<train_click>& c);
};

}  // namespace game
