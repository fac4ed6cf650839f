// The add-energy button on "Button_addEnergy": opens and closes the add-energy, earned-energy and
// out-of-energy panels of "Menu03", and holds the shaking while one of them is marked open.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_addEnergy : public host::Behaviour {
 public:
  bool addE_MenuOpen = false;

  void update() override;

  void isOpenMenu();
  void closeE_Menu();
  void openEarnedE_Menu();
  void closeEarnedE_Menu();
  void closeNoE_Menu();
  void openAdEnergy();

  static void registerClass(host::ClassBuilder<btn_addEnergy>& c);

 private:
  // The flag the panels share: the one of the button on "Button_addEnergy".
  bool& sharedFlag() const;
  void setPrompt(bool shown) const;
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
