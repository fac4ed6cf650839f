// The building replacement menus on "switchMenu": replaces the building of a slot by another type
// for gold, keeps the layout in the settings store and rebuilds it when the main scene starts.
#pragma once

#include <string>
#include <vector>

#include "host/registry.h"

namespace game {

class newTower : public host::Behaviour {
 public:
  // Slots are numbered 11 to 19, 21 to 29 and 31 to 39; arrays by slot hold one entry more.
  static constexpr int kSlotCount = 40;
  static constexpr int kFirstSlot = 11;
  static constexpr int kLastSlot = 39;
  // The leaning tower stands tilted clockwise.
  static constexpr int kLeaningTower = 19;
  static constexpr float kLeaningTilt = -5.03f;

  std::vector<int> ShellTowerID = std::vector<int>(kSlotCount, 0);
  std::vector<host::ObjectRef> towers;
  std::vector<host::ObjectRef> OriginTowers = std::vector<host::ObjectRef>(kSlotCount);
  host::Vec3 oldTowerPos;
  host::Vec3 newTowerPos;
  float newTowerRot = 0;
  host::ObjectRef oldTower;
  int newTowerID = 0;
  int oldShellID = 0;
  std::vector<float> towerY;
  std::vector<float> saveTowerX = std::vector<float>(kSlotCount, 0);
  std::vector<float> saveTowerY = std::vector<float>(kSlotCount, 0);
  bool menuOpen = false;

  void awake() override;

  void newGameTower();
  void destoryTower();
  void birthTower();
  void saveShell();
  void DisableTower();
  void OnClick();
  void closeMenu();
  void checkIcons();
  void closeFixMenu();
  void closeFixMenu02();
  void change2Chinese();

  // The rotation about z of a building of that type.
  static float rotationOf(int type) { return type == kLeaningTower ? kLeaningTilt : 0; }

  static void registerClass(host::ClassBuilder<newTower>& c);

 private:
  bool hasTemplate(int type) const;
};

}  // namespace game
