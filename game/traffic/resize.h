// Fits a screen-space panel to the screen's aspect ratio at creation.
#pragma once

#include "host/registry.h"

namespace game {

class resize : public host::Behaviour {
 public:
  void awake() override;

  // The screen's aspect ratio over the reference resolution's.
  static float fitFactor(host::Vec2 reference, float screenWidth, float screenHeight);

  static void registerClass(host::ClassBuilder<resize>& c);
};

}  // namespace game
