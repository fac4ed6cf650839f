// The change-mode button on "Button_change": while change mode is on, a press on a building opens
// its replacement menu and the shake level is held at 0.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_changeHouse : public host::Behaviour {
 public:
  bool startChangeHouse = false;

  void update() override;

  void isChangeHouse();
  void stopEditHouse();
  void turnOff();
  void turnOffOtherUI();
  void turnOnOtherUI();
  void closeMenu();
  void closeFixMenu();

  static void registerClass(host::ClassBuilder<btn_changeHouse>& c);

 private:
  void leaveChangeMode();
  void enterChangeMode();
  void setOtherUI(bool interactable);
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
