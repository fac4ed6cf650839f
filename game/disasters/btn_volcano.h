// The volcano button on "Button_Vocano": buys a volcano that erupts when tapped often enough.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_volcano : public host::Behaviour {
 public:
  bool volcanoMenuOpen = false;
  int volcanoCost = 500;
  int Vcount = 0;

  void awake() override;
  void update() override;

  void isOpenMenu();
  void openVolcanoMenu();
  void closeVolcanoMenu();
  void showVolcano();
  void turnOff();
  void UpdateVcount();

  static void registerClass(host::ClassBuilder<btn_volcano>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
