#include "game/city/btn_edit_house.h"

#include "game/city/btn_change_house.h"
#include "game/city/buildings.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_editHouse> registration("btn_editHouse");

constexpr float kLockAboveLevel = 2;
}  // namespace

void btn_editHouse::registerClass(host::ClassBuilder<btn_editHouse>& c) {
  c.field("startEditHouse", &btn_editHouse::startEditHouse);
  c.method("isEditHouse", &btn_editHouse::isEditHouse)
      .method("stopChangeHouse", &btn_editHouse::stopChangeHouse)
      .method("turnOff", &btn_editHouse::turnOff)
      .method("closeMenu", &btn_editHouse::closeMenu);
}

void btn_editHouse::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (startEditHouse) meter.currentLevel = 0;
  if (meter.currentLevel > kLockAboveLevel) turnOff();
}

void btn_editHouse::turnOff() {
  gameObject().get<host::Button>().interactable = false;
}

void btn_editHouse::isEditHouse() {
  sendMessage("Button sound", "sound_click");
  stopChangeHouse();
  const bool wasOn = startEditHouse;
  startEditHouse = !wasOn;
  find("active_editMode").get<host::Animator>().setBool("isActiv_EditMode", !wasOn);
  // The prompt that says what the mode does, as change mode has its own.
  find("UI_text").get<host::Animator>().setBool("moveHint", !wasOn);
  if (wasOn) buildings::setSimulated(*this, true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", wasOn);
}

// Only change mode's flag, its indicator and "menuOpening": the locked buttons, the disabled
// volcano, the hint and an open building menu stay until change mode is entered and left again.
void btn_editHouse::stopChangeHouse() {
  find("Button_change").get<btn_changeHouse>().startChangeHouse = false;
  find("active_ChangeMode").get<host::Animator>().setBool("isActiv_ChangeMode", false);
  find("switchMenu").get<host::Animator>().setBool("menuOpening", false);
}

void btn_editHouse::closeMenu() {
  find("switchMenu").get<host::Animator>().setBool("menuOpening", false);
}

}  // namespace game
