// The title's ground on "earth-06": counts the app's starts, turns shakes and taps into the title's
// own shake level, and sets off the title once it is high enough (or at once from the fifth start).
#pragma once

#include "host/registry.h"

namespace game {

class opening : public host::Behaviour {
 public:
  float currentLevel = 0;
  float accelX = 0;
  float accelX_prev = 0;
  float accelX_thisFrame = 0;
  int playtimes = 0;

  static constexpr float kStartLevel = 5;
  static constexpr int kStartsWithoutWaiting = 5;

  void start() override;
  void update() override;

  void sound_EQ();
  void play_Title();

  static void registerClass(host::ClassBuilder<opening>& c);

 private:
  void shake();
  void startTest();
};

}  // namespace game
