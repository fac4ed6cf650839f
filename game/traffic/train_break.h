// The brake zone on the track: from magnitude 5 the front car entering it stops the train for good.
#pragma once

#include "host/registry.h"

namespace game {

class train_break : public host::Behaviour {
 public:
  void onTriggerEnter2D(host::Collider2D& other) override;

  static void registerClass(host::ClassBuilder<train_break>& c);
};

}  // namespace game
