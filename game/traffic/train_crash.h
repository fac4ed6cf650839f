// The crash zone below the bridge: any train car entering it sounds the crash.
#pragma once

#include "host/registry.h"

namespace game {

class train_crash : public host::Behaviour {
 public:
  void onTriggerEnter2D(host::Collider2D& other) override;

  static void registerClass(host::ClassBuilder<train_crash>& c);
};

}  // namespace game
