// The building replacement menus on "switchMenu": replaces the building of a slot by another type
// for gold and keeps the layout in the settings store.
#pragma once

#include "host/registry.h"

namespace game {

class newTower : public host::Behaviour {
 public:
  bool menuOpen = false;
  int newTowerID = 0;
  int oldShellID = 0;
  host::ObjectRef oldTower;
  host::Vec3 oldTowerPos;
  float saveTowerX = 0;

  static void registerClass(host::ClassBuilder<newTower>& c);
};

}  // namespace game
