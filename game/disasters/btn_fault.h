// The fault button on "Button_fault": buys a ground fault that opens cracks and strengthens taps.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_fault : public host::Behaviour {
 public:
  bool faultMenuOpen = false;
  int faultCost = 300;
  bool faultOn = false;
  int Fcount = 0;

  void awake() override;
  void update() override;

  void isOpenMenu();
  void openfaultMenu();
  void closefaultMenu();
  void showFault();
  void recoverFault();
  void turnOff();
  void UpdateFcount();

  static void registerClass(host::ClassBuilder<btn_fault>& c);

 private:
  void openFault();
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
