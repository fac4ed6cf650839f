// "Menu02": opens and closes the time-away energy and daily-gold panels, sets the Chinese texts of
// its panels, locks the power buttons while a quake runs and closes the replacement menus.
#pragma once

#include <array>

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class menu02 : public host::Behaviour {
 public:
  bool dailyEmenuOpen = false;

  static constexpr float kEnergyPanelDelay = 1;

  void start() override;
  void update() override;

  void openDailyE();
  void openDE();
  void closeDEmenu();
  void openDailyG();
  void closeDGmenu();
  void closeMenu();
  void change2Chinese();

  static void registerClass(host::ClassBuilder<menu02>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
  std::array<host::KeptLookup, 3> powers_{host::KeptLookup("Button_wave"), host::KeptLookup("Button_Vocano"),
                                          host::KeptLookup("Button_change")};
};

}  // namespace game
