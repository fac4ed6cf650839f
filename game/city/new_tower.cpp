/*
 * Keeps three things in step: the buildings in the scene, the arrays indexed by slot and the
 * settings store. At creation the data goes from the store into the arrays and the scene. In a
 * purchase, changeHouse::onMouseDown fills the old building's fields, then buttonTower::OnClick
 * sets newTowerID and sends destoryTower, birthTower and saveShell. saveShell must come last,
 * since it writes the array entries that birthTower has just updated.
 */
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

// Paired by index with kMenuTitles, so both arrays need the same length and order.
constexpr const char* kMenus[] = {"HouseMenu1", "HouseMenu2", "HouseMenu3"};
constexpr const char* kMenuTitles[] = {"city.replaceHouses", "city.replaceTown",
                                       "city.replaceTowers"};  // their keys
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
  // Type 0 is refused because it marks a slot that was never replaced. With 20 entries in towers,
  // 19 is the highest type accepted.
  return type >= 1 && type < static_cast<int>(towers.size()) && towers[type].get() != nullptr;
}

// Every slot that the player has replaced, 39 included, gets its stored type back at its stored
// place. A stored type without a template, or a coordinate that is not a finite number, reads as a
// missing key: 0.
void newTower::newGameTower() {
  host::SettingsStore& store = *engine().store;
  const auto finiteOrZero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  // The range also passes 20 and 30, which belong to no slot group; with no stored type they are
  // skipped below.
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    int type = store.getInt(slotKey("shellSaveP", slot), 0);
    if (!hasTemplate(type)) type = 0;
    const float x = finiteOrZero(store.getFloat(slotKey("TowerXP", slot), 0));
    const float y = finiteOrZero(store.getFloat(slotKey("TowerYP", slot), 0));
    ShellTowerID.at(slot) = type;
    saveTowerX.at(slot) = x;
    saveTowerY.at(slot) = y;
    // Only x and y are stored, so z keeps the value newTowerPos already has.
    newTowerPos.x = x;
    newTowerPos.y = y;
    // The tilt is derived from the type and not stored: type 19 gives -5.03, all others 0.
    newTowerRot = rotationOf(type);
    // The slot's original building stays standing, though its array entries have been set.
    if (type < 1) continue;
    if (host::GameObject* initial = OriginTowers.at(slot).get()) destroy(*initial);
    host::GameObject& building = instantiate(towers[type], newTowerPos, newTowerRot);
    // The copy must learn its slot, or a later press would open the menu and save under the
    // template's number.
    building.get<changeHouse>().thisShellID = slot;
  }
}

void newTower::destoryTower() {
  // Needs a preceding press on a building, which sets oldTower.
  destroy(*oldTower);
}

void newTower::birthTower() {
  // The new building takes over x and z but stands at its own type's height. Replacing one at x 3
  // by a type whose towerY is 1.5 puts it at x 3, y 1.5.
  newTowerPos = {oldTowerPos.x, towerY.at(newTowerID), oldTowerPos.z};
  newTowerRot = rotationOf(newTowerID);
  host::GameObject& building = instantiate(towers.at(newTowerID), newTowerPos, newTowerRot);
  building.get<changeHouse>().thisShellID = oldShellID;
  ShellTowerID.at(oldShellID) = newTowerID;
  saveTowerY.at(oldShellID) = towerY.at(newTowerID);
  // Comes after instantiate, as a body created later would not be covered by this call.
  buildings::setSimulated(*this, false);
}

void newTower::saveShell() {
  host::SettingsStore& store = *engine().store;
  // For slot 25 the keys are "shellSaveP25", "TowerXP25" and "TowerYP25", the same ones
  // newGameTower reads.
  store.setInt(slotKey("shellSaveP", oldShellID), newTowerID);
  store.setFloat(slotKey("TowerXP", oldShellID), saveTowerX.at(oldShellID));
  store.setFloat(slotKey("TowerYP", oldShellID), saveTowerY.at(oldShellID));
}

void newTower::DisableTower() {
  // This lasts only while menuOpen is true; in change mode changeHouse::update otherwise sets the
  // flag again.
  for (const char* tag : {"triggerT3", "triggerT2", "triggerT1"})
    for (host::GameObject* building : findWithTag(tag)) building->get<changeHouse>().towerActive = false;
}

void newTower::OnClick() {
  closeMenu();
}

void newTower::closeMenu() {
  host::Animator& menus = gameObject().get<host::Animator>();
  // Which menu is open is not recorded, so all three parameters are cleared.
  menus.setBool("menuOpening2", false);
  menus.setBool("menuOpening1", false);
  menus.setBool("menuOpening3", false);
  // Lets buildings answer presses again and makes buttonTower::OnClick refuse a press that lands
  // during the closing.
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
  // Unlike closeFixMenu, this one also unlocks the add-gold button.
  find("Button_addGold").get<host::Button>().interactable = true;
}

void newTower::change2Chinese() {
  const auto say = [this](const std::string& path, const char* key) {
    findChild(path).get<host::Text>().text = engine().strings.text(key);
  };
  for (size_t i = 0; i < std::size(kMenus); ++i)
    say(std::string(kMenus[i]) + "/Title-RB/Text", kMenuTitles[i]);
  // Groups count from 1 and kMenus from 0, so a type of group 2 is looked up under "HouseMenu2". A
  // group outside 1 to 3 would index past the array.
  for (const buildings::Type& type : buildings::types())
    if (!type.button.empty()) say(kMenus[type.group - 1] + ("/" + type.button) + "/no gold", "city.noGold");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Title/Text", "repair.title");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Text-pay", "power.pay");
  for (const char* menu : kRepairMenus) say(std::string(menu) + "/Text-T11", "repair.toRepair");
  say("FixMenu02/Text_need more", "repair.noMoney");
  say("FixMenu02/text_loading_R", "panel.loading");
}

}  // namespace game
