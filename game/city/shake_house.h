// What the sway behaviours of building pieces share: their fields, the start height taken at
// creation, the single score of a piece that has sunk far enough, and the random push of the
// shaking. Each sway class decides when its piece samples its height and scores, and how hard it is
// pushed.
#pragma once

#include "game/city/sway.h"
#include "host/registry.h"

namespace game {

class shake_house : public host::Behaviour {
 public:
  float ShakeForce = 0;
  float fixRate = 0;
  float oldPos = 0;
  float newPos = 0;
  bool scoreAdded = false;
  float getScoreDisttance = 1.2f;
  int scoreValue = 1;

  // The push of one class: the ranges of its side and lift draws and their factors.
  struct Push {
    float sideFrom, sideTo;
    float liftFrom, liftTo;
    float sideFactor, liftFactor;
  };

  void awake() override;

  static void registerClass(host::ClassBuilder<shake_house>& c);

 protected:
  shake_house() = default;  // registered only as the base of the sway classes

  // Credits the piece once, the first time it has sunk.
  void scoreOnce(bool sunk, int value);
  // Pushes the piece's body sideways and up or down in proportion to the level and to `scale`.
  void push(float level, const Push& p, float scale = 1);

  sway::CameraReadings camera;
};

}  // namespace game
