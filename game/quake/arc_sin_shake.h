// Swings its object along two sine waves, fading in, holding and fading out over set times;
// started and stopped from three debug buttons of the GUI pass.
#pragma once

#include "host/registry.h"

namespace game {

class arcSinShake : public host::Behaviour {
 public:
  enum ShakeState { eNone = 0, eStarting = 1, eShaking = 2, eEnding = 3 };

  // Angular speeds (radians per second of game time) and amplitudes (world units) along x and y;
  // the scene gives two numbers for each.
  host::Vec3 Speed;
  host::Vec3 Amp;
  float StartingTime = 0;
  float ShakingTime = 0;
  float EndingTime = 0;
  float CurrentTime = 0;
  bool IsShaking = false;
  host::Vec3 StartPos;
  ShakeState CurrentState = eNone;

  void StartShake();
  void update() override;
  void onGUI() override;

  static void registerClass(host::ClassBuilder<arcSinShake>& c);

 private:
  void StopShake(bool fadeOut);
  // Places the object at the swing faded by `elapsed` over `length`.
  void place(float elapsed, float length, bool fadingOut);
};

}  // namespace game
