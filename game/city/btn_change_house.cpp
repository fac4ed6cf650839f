/*
 * Switches the city in and out of a change mode from a single button. Each press first ends edit
 * mode, then enters or leaves according to startChangeHouse, which update also reads every frame.
 * Entering locks the other buttons, shows a hint in the player's language and disables the
 * volcano's animator state; leaving undoes these, turns the buildings' simulation on and closes
 * the menus. Scene objects are looked up by name at each use, so renaming one in the scene means
 * changing it here too.
 */
#include "game/city/btn_change_house.h"

#include "game/city/btn_edit_house.h"
#include "game/city/buildings.h"
#include "game/city/new_tower.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_changeHouse> registration("btn_changeHouse");

// Above this shake level the mode buttons lock for the rest of the scene.
constexpr float kLockAboveLevel = 2;
// The buttons that change mode locks while it lasts.
constexpr const char* kOtherButtons[] = {"Button_wave", "Button_Vocano", "Button_addGold", "Button_addEnergy",
                                         "Button_fault"};
}  // namespace

void btn_changeHouse::registerClass(host::ClassBuilder<btn_changeHouse>& c) {
  c.field("startChangeHouse", &btn_changeHouse::startChangeHouse);
  c.method("isChangeHouse", &btn_changeHouse::isChangeHouse)
      .method("stopEditHouse", &btn_changeHouse::stopEditHouse)
      .method("turnOff", &btn_changeHouse::turnOff)
      .method("turnOffOtherUI", &btn_changeHouse::turnOffOtherUI)
      .method("turnOnOtherUI", &btn_changeHouse::turnOnOtherUI)
      .method("closeMenu", &btn_changeHouse::closeMenu)
      .method("closeFixMenu", &btn_changeHouse::closeFixMenu);
}

// The order matters: in change mode the level is zeroed before the comparison, so the button
// cannot lock and the player can still leave the mode. Outside it, a level of exactly 2 leaves the
// button usable and anything higher disables it. Nothing in this class enables it again.
void btn_changeHouse::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (startChangeHouse) meter.currentLevel = 0;
  if (meter.currentLevel > kLockAboveLevel) turnOff();
}

void btn_changeHouse::turnOff() {
  gameObject().get<host::Button>().interactable = false;
}

void btn_changeHouse::isChangeHouse() {
  sendMessage("Button sound", "sound_click");
  // Runs before either branch, so edit mode's flag is already off when change mode starts.
  stopEditHouse();
  if (startChangeHouse)
    leaveChangeMode();
  else
    enterChangeMode();
}

// Only edit mode's flag and indicator: the buildings stay as they are.
void btn_changeHouse::stopEditHouse() {
  find("Button_move").get<btn_editHouse>().startEditHouse = false;
  find("active_editMode").get<host::Animator>().setBool("isActiv_EditMode", false);
  find("UI_text").get<host::Animator>().setBool("moveHint", false);
}

void btn_changeHouse::leaveChangeMode() {
  startChangeHouse = false;
  find("active_ChangeMode").get<host::Animator>().setBool("isActiv_ChangeMode", false);
  host::Animator& hint = find("UI_text").get<host::Animator>();
  // Entering sets just one of these hints, by language; clearing both avoids having to know which
  // one it was.
  hint.setBool("changeB", false);
  hint.setBool("changeC", false);
  buildings::setSimulated(*this, true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
  closeMenu();
  find("volcan").get<host::Animator>().setBool("volcan_disable", false);
  turnOnOtherUI();
}

void btn_changeHouse::enterChangeMode() {
  startChangeHouse = true;
  find("active_ChangeMode").get<host::Animator>().setBool("isActiv_ChangeMode", true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  find("volcan").get<host::Animator>().setBool("volcan_disable", true);
  turnOffOtherUI();
  const bool chinese = host::isTraditionalChinese(engine().device.language);
  // Only the hint depends on the language: changeC for traditional Chinese, changeB for every
  // other.
  find("UI_text").get<host::Animator>().setBool(chinese ? "changeC" : "changeB", true);
}

void btn_changeHouse::turnOffOtherUI() {
  setOtherUI(false);
}

void btn_changeHouse::turnOnOtherUI() {
  setOtherUI(true);
}

void btn_changeHouse::setOtherUI(bool interactable) {
  // One list serves both directions, so each button locked on entering is unlocked on leaving.
  // This behaviour's own button is not set here.
  for (const char* button : kOtherButtons) find(button).get<host::Button>().interactable = interactable;
}

void btn_changeHouse::closeMenu() {
  host::GameObject& switchMenu = find("switchMenu");
  host::Animator& menus = switchMenu.get<host::Animator>();
  menus.setBool("menuOpening2", false);
  menus.setBool("menuOpening1", false);
  menus.setBool("menuOpening3", false);
  // The flag is cleared together with the animator's three menu states, so newTower does not go on
  // counting a menu as open.
  switchMenu.get<newTower>().menuOpen = false;
}

// Separate from closeMenu: it clears the two repair panels and sets the repair button's waiting
// state, leaving newTower's menuOpen alone.
void btn_changeHouse::closeFixMenu() {
  host::Animator& menus = find("switchMenu").get<host::Animator>();
  menus.setBool("FixMenuOpen", false);
  menus.setBool("FixMenu02_Open", false);
  find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
}

}  // namespace game
