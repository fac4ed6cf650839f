// The persistent game manager: kept alive across scene loads; counts finished quakes and the
// low-battery starts of this app run.
#pragma once

#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class GameManager : public host::Behaviour {
 public:
  int fixTimes = 0;
  // Class-wide: survives scene loads for the life of the process. Starts at -1.
  static int battLowTimes;
  int batt = 0;
  host::CompRef<host::Text> batteryText;

  void awake() override;
  void update() override;
  void lowBattery();

  static void registerClass(host::ClassBuilder<GameManager>& c);

 private:
  void addFixTimes();

  // The one kept manager's object, held weakly: a manager of an engine that has gone reads as none.
  static host::ObjectRef instance;
};

}  // namespace game
