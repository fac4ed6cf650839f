// The time-away clocks on "/Main Camera": the energy earned for every hour since the last quake
// report (20 an hour, at most 2000) and the city's income once a day has passed (5000 gold).
#pragma once

#include "game/economy/clock_text.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class userData : public host::Behaviour {
 public:
  // The three moments are date-times, which the registry has no kind for; the clocks themselves
  // are stored as text under "OldTime" and "OldGoldTime".
  ClockTime oldTime;
  ClockTime oldGoldTime;
  ClockTime nowTime;
  host::CompRef<host::Text> day;
  host::CompRef<host::Text> hour;
  host::CompRef<host::Text> addEnergy;
  int addAmount = 0;
  int addGoldAmount = 0;

  static constexpr int kEnergyPerHour = 20;
  static constexpr int kEnergyCap = 2000;
  static constexpr int kPanelFrom = 30;
  static constexpr int kDailyGold = 5000;

  void awake() override;

  void updateTimeSpan();
  void updateTimeSpanGold();
  void clearOldtime();
  void clearOldtimeGold();
  void clearData();
  void saveGame();

  // The energy earned for a span: 20 for each whole hour, capped at 2000; negative for a clock
  // set backwards.
  static int energyFor(ClockSpan span);

  static void registerClass(host::ClassBuilder<userData>& c);

 private:
  // The clock under `key`; a text that cannot be read counts as a clock restarted now, and is
  // rewritten so.
  ClockTime readClock(const char* key);
  void showGoldClock();
};

}  // namespace game
