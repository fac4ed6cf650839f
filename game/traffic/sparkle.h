// Welding sparks of a repair group: flash at random while the city is being repaired.
#pragma once

#include "host/registry.h"

namespace game {

class sparkle : public host::Behaviour {
 public:
  // One flash chance in this many frames, won by the draw kSparkDraw.
  static constexpr int kSparkChances = 300;
  static constexpr int kSparkDraw = 2;

  void update() override;
  void random_spark();

  static void registerClass(host::ClassBuilder<sparkle>& c);
};

}  // namespace game
