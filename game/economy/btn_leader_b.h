// The leaderboard button on "Button_leaderB": opens and closes the leaderboard panel of "Menu03",
// and holds the shaking while the panel is marked open.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_leaderB : public host::Behaviour {
 public:
  bool leaderboardOpen = false;

  void update() override;

  void clickButton();
  void openLeardeboar();
  void closeLeardeboar();
  void turnOff();

  static void registerClass(host::ClassBuilder<btn_leaderB>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
