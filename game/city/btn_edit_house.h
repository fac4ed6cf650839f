// The edit-mode button on "Button_move": while edit mode is on, buildings can be dragged along the
// ground and the shake level is held at 0.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_editHouse : public host::Behaviour {
 public:
  bool startEditHouse = false;

  void update() override;

  void isEditHouse();
  void stopChangeHouse();
  void turnOff();
  void closeMenu();

  static void registerClass(host::ClassBuilder<btn_editHouse>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
