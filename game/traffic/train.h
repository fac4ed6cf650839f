// The train on "TrainGroup": crosses the bridge at random, brakes, crashes or falls in strong quakes.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class train : public host::Behaviour {
 public:
  host::ObjectRef TrainInst;
  host::ObjectRef trainPosition;
  bool trainRun = false;
  bool shakeBridge = false;
  bool trainStop = false;
  float fixRate = 0;

  // One start chance in this many frames, won by the draw kStartDraw.
  static constexpr int kStartChances = 280;
  static constexpr int kStartDraw = 66;
  // Past this world x the pushed car has left the screen.
  static constexpr float kLeaveX = 12;

  void awake() override;
  void update() override;
  void TrainStop();

  // The push's frame-time factor against 50 frames a second; a factor above 10 (frames longer than
  // 0.2 s) counts as 2.
  static float frameTimeFactor(float unscaledDt);

  static void registerClass(host::ClassBuilder<train>& c);

 private:
  void spawnTrain();
  void releaseBridge();
  void push();
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
