// The quake's countdown on "CountDown": starts with the first real shaking, and its clip's end
// stops the quake and books it.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class CountDown : public host::Behaviour {
 public:
  void update() override;
  void sound_ding();
  void sound_dong();

  static void registerClass(host::ClassBuilder<CountDown>& c);

 private:
  void stopShake();
  host::KeptLookup camera_{"/Main Camera"};
  host::KeptLookup prompt_{"wait4shake"};
  host::KeptLookup autoButton_{"Button_auto"};
};

}  // namespace game
