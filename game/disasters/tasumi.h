// The harbour wave on "wave_base-01": its animation calls these to sound, score the boat, bring in
// the big boat and, last, stop and release the repair.
#pragma once

#include "host/animator.h"
#include "host/registry.h"

namespace game {

class tasumi : public host::Behaviour {
 public:
  host::CompRef<host::Animator> tasumi_ani;

  void awake() override;

  void sound_tasumi();
  void sound_BigBoat();
  void show_BigBoat();
  void tasumi_stop();

  static void registerClass(host::ClassBuilder<tasumi>& c);
};

}  // namespace game
