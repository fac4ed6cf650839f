// The sound switch on "Button Sound2": mutes everything through the master volume and remembers
// the choice under "soundOnP".
#pragma once

#include "host/registry.h"

namespace game {

class soundControl : public host::Behaviour {
 public:
  int soundOn = 0;

  void awake() override;
  void click_sound();

  static void registerClass(host::ClassBuilder<soundControl>& c);

 private:
  void setMasterVolume(float volume) const;
};

}  // namespace game
