// The arrival zone on the track: the front car entering it sounds the train's arrival.
#pragma once

#include "host/registry.h"

namespace game {

class train_in : public host::Behaviour {
 public:
  void onTriggerEnter2D(host::Collider2D& other) override;

  static void registerClass(host::ClassBuilder<train_in>& c);
};

}  // namespace game
