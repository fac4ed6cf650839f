/*
 * Arms a building while change mode is on and hands its place, object and slot to newTower when
 * pressed. The replacement then runs on those values, so a press must fill them before a menu
 * button is used.
 */
#include "game/city/change_house.h"

#include "game/city/btn_change_house.h"
#include "game/city/new_tower.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<changeHouse> registration("changeHouse");
}  // namespace

void changeHouse::registerClass(host::ClassBuilder<changeHouse>& c) {
  c.field("towerActive", &changeHouse::towerActive).field("thisShellID", &changeHouse::thisShellID);
}

const char* changeHouse::menuOf(int slot) {
  // Slot 25 gives "menuOpening2"; 20 and 30 lie between the groups and give null.
  if (slot >= 11 && slot <= 19) return "menuOpening1";
  if (slot >= 21 && slot <= 29) return "menuOpening2";
  if (slot >= 31 && slot <= 39) return "menuOpening3";
  return nullptr;
}

// In change mode the building answers the pointer whenever no menu is open.
void changeHouse::update() {
  if (find(changeButton_).get<btn_changeHouse>().startChangeHouse) {
    find(camera_).get<shakeDegreeUI>().currentLevel = 0;
    // Once newTower::closeMenu clears menuOpen, the next update arms the building again.
    if (!find(switchMenu_).get<newTower>().menuOpen) towerActive = true;
  } else {
    towerActive = false;
  }
}

void changeHouse::onMouseOver() {
  if (towerActive) gameObject().get<host::Animator>().setBool("isOver", true);
}

void changeHouse::onMouseExit() {
  if (towerActive) gameObject().get<host::Animator>().setBool("isOver", false);
}

// The menu's buttons are refreshed as it opens, so that none offers a type the gold cannot pay.
void changeHouse::onMouseDown() {
  if (!towerActive) return;
  host::GameObject& switchMenu = find("switchMenu");
  newTower& menu = switchMenu.get<newTower>();
  if (const char* param = menuOf(thisShellID)) {
    switchMenu.get<host::Animator>().setBool(param, true);
    menu.checkIcons();
  }
  sendMessage("Button sound", "sound_click02");
  const host::Vec3 at = gameObject().position();
  menu.oldTowerPos = at;
  menu.oldTower = host::ObjectRef(&gameObject());
  menu.oldShellID = thisShellID;
  // newTower::birthTower records only type and height, so x has to be recorded here for saveShell
  // to store it.
  if (thisShellID >= 0 && thisShellID < static_cast<int>(menu.saveTowerX.size()))
    menu.saveTowerX[thisShellID] = at.x;
  menu.menuOpen = true;
  towerActive = false;
  // Cleared by hand, because onMouseExit does nothing once towerActive is false.
  gameObject().get<host::Animator>().setBool("isOver", false);
  // Sent after menuOpen is set; otherwise the other buildings' updates would arm them again.
  sendMessage("switchMenu", "DisableTower");
}

}  // namespace game
