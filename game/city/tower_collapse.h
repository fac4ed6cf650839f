// Collapse of a building at high magnitudes: once per magnitude from 7 to 10, each direct child of
// the building may lose its collider and drop out through the ground.
#pragma once

#include "game/city/sway.h"
#include "host/registry.h"

namespace game {

class towerCollapse : public host::Behaviour {
 public:
  int maxChance = 0;
  int startCollapse = 0;
  bool hasCollapse7 = false;
  bool hasCollapse8 = false;
  bool hasCollapse9 = false;
  bool hasCollapse10 = false;

  void update() override;

  void collapse7();
  void collapse8();
  void collapse9();
  void collapse10();

  static void registerClass(host::ClassBuilder<towerCollapse>& c);

 private:
  // Marks the pass as run, then each child drops with one chance in (limit - 1).
  void collapsePass(bool& done, int limit);
  sway::CameraReadings camera;
};

}  // namespace game
