// The persistent game manager: kept alive across scene loads; counts finished quakes and the
// low-battery starts of this app run.
#pragma once

#include "host/engine.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class GameManager : public host::Behaviour {
 public:
  // What the class keeps for the life of the app: one set per engine, since each engine is one run
  // of the game.
  struct ClassWide {
    int battLowTimes = -1;  // survives scene loads; starts at -1
    // The one kept manager's object, held weakly.
    host::ObjectRef instance;
  };
  static ClassWide& classWide(host::Engine& engine) { return engine.part<ClassWide>(); }

  int fixTimes = 0;
  int batt = 0;
  host::CompRef<host::Text> batteryText;

  void awake() override;
  void update() override;
  void lowBattery();

  static void registerClass(host::ClassBuilder<GameManager>& c);

 private:
  void addFixTimes();
};

}  // namespace game
