#include "game/city/new_tower.h"

#include <cmath>

#include "game/city/buildings.h"
#include "game/city/change_house.h"
#include "host/animator.h"
#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<newTower> registration("newTower");

std::string slotKey(const char* prefix, int slot) {
  return prefix + std::to_string(slot);
}

constexpr const char* kMenus[] = {"HouseMenu1", "HouseMenu2", "HouseMenu3"};
constexpr const char* kMenuButtons[] = {
    "HouseMenu1/Button_T03", "HouseMenu1/Button_T04", "HouseMenu1/Button_T09", "HouseMenu1/Button_T12",
    "HouseMenu1/Button_T13", "HouseMenu2/Button_T01", "HouseMenu2/Button_T02", "HouseMenu2/Button_T10",
    "HouseMenu2/Button_T16", "HouseMenu2/Button_T17", "HouseMenu2/Button_T18", "HouseMenu3/Button_T05",
    "HouseMenu3/Button_T06", "HouseMenu3/Button_T11", "HouseMenu3/Button_T15", "HouseMenu3/Button_piza"};
constexpr const char* kRepairMenus[] = {"FixMenu", "FixMenu02"};
}  // namespace

void newTower::registerClass(host::ClassBuilder<newTower>& c) {
  c.field("ShellTowerID", &newTower::ShellTowerID)
      .field("towers", &newTower::towers)
      .field("OriginTowers", &newTower::OriginTowers)
      .field("oldTowerPos", &newTower::oldTowerPos)
      .field("newTowerPos", &newTower::newTowerPos)
      .field("newTowerRot", &newTower::newTowerRot)
      .field("oldTower", &newTower::oldTower)
      .field("newTowerID", &newTower::newTowerID)
      .field("oldShellID", &newTower::oldShellID)
      .field("towerY", &newTower::towerY)
      .field("saveTowerX", &newTower::saveTowerX)
      .field("saveTowerY", &newTower::saveTowerY)
      .field("menuOpen", &newTower::menuOpen);
  c.method("newGameTower", &newTower::newGameTower)
      .method("destoryTower", &newTower::destoryTower)
      .method("birthTower", &newTower::birthTower)
      .method("saveShell", &newTower::saveShell)
      .method("DisableTower", &newTower::DisableTower)
      .method("OnClick", &newTower::OnClick)
      .method("closeMenu", &newTower::closeMenu)
      .method("checkIcons", &newTower::checkIcons)
      .method("closeFixMenu", &newTower::closeFixMenu)
      .method("closeFixMenu02", &newTower::closeFixMenu02)
      .method("change2Chinese", &newTower::change2Chinese);
}

void newTower::awake() {
  newGameTower();
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

bool newTower::hasTemplate(int type) const {
  return type >= 1 && type < static_cast<int>(towers.size()) && towers[type].get() != nullptr;
}

// Every slot that the player has replaced, 39 included, gets its stored type back at its stored
// place. A stored type without a template, or a coordinate that is not a finite number, reads as a
// missing key: 0.
void newTower::newGameTower() {
  host::SettingsStore& store = *engine().store;
  const auto finiteOrZero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    int type = store.getInt(slotKey("shellSaveP", slot), 0);
    if (!hasTemplate(type)) type = 0;
    const float x = finiteOrZero(store.getFloat(slotKey("TowerXP", slot), 0));
    const float y = finiteOrZero(store.getFloat(slotKey("TowerYP", slot), 0));
    ShellTowerID.at(slot) = type;
    saveTowerX.at(slot) = x;
    saveTowerY.at(slot) = y;
    newTowerPos.x = x;
    newTowerPos.y = y;
    newTowerRot = rotationOf(type);
    if (type < 1) continue;
    if (host::GameObject* initial = OriginTowers.at(slot).get()) destroy(*initial);
    host::GameObject& building = instantiate(towers[type], newTowerPos, newTowerRot);
    building.get<changeHouse>().thisShellID = slot;
  }
}

void newTower::destoryTower() {
  destroy(*oldTower);
}

void newTower::birthTower() {
  newTowerPos = {oldTowerPos.x, towerY.at(newTowerID), oldTowerPos.z};
  newTowerRot = rotationOf(newTowerID);
  host::GameObject& building = instantiate(towers.at(newTowerID), newTowerPos, newTowerRot);
  building.get<changeHouse>().thisShellID = oldShellID;
  ShellTowerID.at(oldShellID) = newTowerID;
  saveTowerY.at(oldShellID) = towerY.at(newTowerID);
  buildings::setSimulated(*this, false);
}

void newTower::saveShell() {
  host::SettingsStore& store = *engine().store;
  store.setInt(slotKey("shellSaveP", oldShellID), newTowerID);
  store.setFloat(slotKey("TowerXP", oldShellID), saveTowerX.at(oldShellID));
  store.setFloat(slotKey("TowerYP", oldShellID), saveTowerY.at(oldShellID));
}

void newTower::DisableTower() {
  for (const char* tag : {"triggerT3", "triggerT2", "triggerT1"})
    for (host::GameObject* building : findWithTag(tag)) building->get<changeHouse>().towerActive = false;
}

void newTower::OnClick() {
  closeMenu();
}

void newTower::closeMenu() {
  host::Animator& menus = gameObject().get<host::Animator>();
  menus.setBool("menuOpening2", false);
  menus.setBool("menuOpening1", false);
  menus.setBool("menuOpening3", false);
  menuOpen = false;
}

void newTower::checkIcons() {
  for (host::GameObject* button : findWithTag("btnTower"))
    host::sendMessageTo(*button, "checkButtonActable", std::nullopt);
}

void newTower::closeFixMenu() {
  gameObject().get<host::Animator>().setBool("FixMenuOpen", false);
  find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
}

void newTower::closeFixMenu02() {
  gameObject().get<host::Animator>().setBool("FixMenu02_Open", false);
  find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
  find("Button_addGold").get<host::Button>().interactable = true;
}

void newTower::change2Chinese() {
  const auto say = [this](const std::string& path, const char* text) {
    findChild(path).get<host::Text>().text = text;
  };
  for (const char* menu : kMenus) say(std::string(menu) + "/Title-RB/Text", "建築物替換");
  for (const char* button : kMenuButtons) say(std::string(button) + "/no gold", "經費不夠");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Title/Text", "修復");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Text-pay", "付出");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Text-T11", "以修復城市");
  say("FixMenu02/Text_need more", "金錢不足");
}

}  // namespace game
