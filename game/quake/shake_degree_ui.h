// The shake meter on "Main Camera": turns sideways acceleration and taps into the shake level,
// measures the frame rate and runs the end-of-quake step once the quake has stopped.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class shakeDegreeUI : public host::Behaviour {
 public:
  bool stopShake = false;
  bool isFixing = false;
  host::CompRef<host::Text> countText;
  host::CompRef<host::Text> frameRateText;
  float currentLevel = 0;
  float autoLevel = 0;
  int autoDegree = 0;
  float myTimer = 1;
  float accelX = 0;
  float accelX_prev = 0;
  float accelX_thisFrame = 0;
  float shake_force = 0;
  float max_shake = 0;
  float less_shake = 0;
  float avgFPS = 30;
  int FPS = 0;
  int countFPS = 0;
  int addFPS = 0;
  float randomSfx = 0;
  float fixRate = 0;

  // The level never rises above this after a shaking step.
  static constexpr float kMaxLevel = 42;

  void start() override;
  void update() override;
  void ReportMenu();

  // The frame-time factor against 30 frames a second; a factor above 10 (frames slower than
  // 0.78 s) counts as 2.
  static float frameTimeFactor(float unscaledDt);

  static void registerClass(host::ClassBuilder<shakeDegreeUI>& c);

 private:
  void shake();
  void endQuake();
  void countFrameRate();
  void decay();
  void showFrameRate();
  float shownFPS_ = -1;       // the average the text below was made from
  std::string shownFPSText_;  // "FPS:" and shownFPS_
  host::KeptLookup faultButton_{"Button_fault"};
  host::KeptLookup autoButton_{"/Canvas/Button_auto"};
};

}  // namespace game
