// The Super shake button on "Button_wave": arms the tap reactions for two hand-shaken quakes.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_wave : public host::Behaviour {
 public:
  bool waveMenuOpen = false;
  int waveCost = 200;
  int waveCount = 0;

  void awake() override;
  void update() override;

  void isOpenMenu();
  void openWaveMenu();
  void closeWaveMenu();
  void useWave();
  void turnOff();
  void UpdateWaveCount();

  static void registerClass(host::ClassBuilder<btn_wave>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
