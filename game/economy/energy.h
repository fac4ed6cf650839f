// Energy on "energy": drained by shaking, stored fractional, shown whole.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class energy : public host::Behaviour {
 public:
  float energyF = 0;
  int energyInt = 0;
  bool noEnergy = false;
  int energyTarget = 0;

  static constexpr const char* kLabel = "hud.energy";  // the label's key in the string table

  void awake() override;
  void update() override;

  void saveEnergy();
  void getAdEnergy();
  void addEnergy();
  void getDailyE(int amount);
  void saveDailyE();
  void loadEnergy();

  static void registerClass(host::ClassBuilder<energy>& c);

 private:
  void drain(float level);
  void refreshInt();
  void refreshTexts();

  // The time-away amount waiting in energyInt until saveDailyE banks it; a new evaluation
  // replaces it rather than adding to it.
  int waitingDaily_ = 0;
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
