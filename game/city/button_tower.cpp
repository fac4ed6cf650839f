#include "game/city/button_tower.h"

#include "game/city/new_tower.h"
#include "game/economy/gold.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<buttonTower> registration("buttonTower");
}  // namespace

void buttonTower::registerClass(host::ClassBuilder<buttonTower>& c) {
  c.field("thisTowerID", &buttonTower::thisTowerID).field("thisCost", &buttonTower::thisCost);
  c.method("OnClick", &buttonTower::OnClick).method("checkButtonActable", &buttonTower::checkButtonActable);
}

// A purchase, all in this frame. The gold and the open menu are tested here too, so that a button
// whose lock is stale, or a press that lands while the menu closes, buys nothing.
void buttonTower::OnClick() {
  newTower& menu = find("switchMenu").get<newTower>();
  gold& purse = find("gold").get<gold>();
  if (!menu.menuOpen || purse.goldInt < thisCost) return;
  menu.newTowerID = thisTowerID;
  purse.goldInt -= thisCost;
  sendMessage("gold", "saveGold");
  sendMessage("switchMenu", "destoryTower");
  sendMessage("switchMenu", "birthTower");
  sendMessage("switchMenu", "saveShell");
  sendMessage("Button_change", "isChangeHouse");
}

// Locked while the gold falls short, with the "no gold" note shown.
void buttonTower::checkButtonActable() {
  const bool affordable = find("gold").get<gold>().goldInt >= thisCost;
  gameObject().get<host::Button>().interactable = affordable;
  findChild("no gold").get<host::Text>().enabled = !affordable;
}

}  // namespace game
