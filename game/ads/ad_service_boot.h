// Starts the rewarded-video service when its object is created.
#pragma once

#include "host/registry.h"

namespace game {

class adServiceBoot : public host::Behaviour {
 public:
  void awake() override;

  static void registerClass(host::ClassBuilder<adServiceBoot>& c);
};

}  // namespace game
