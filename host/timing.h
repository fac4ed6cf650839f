// Frame time, time scale, target frame rate and game time.
#pragma once

namespace host {

class Time {
 public:
  float deltaTime = 1.0f / 30;  // scaled
  float unscaledDeltaTime = 1.0f / 30;
  float timeScale = 1;
  double time = 0;  // scaled game time since the app started
  double unscaledTime = 0;
  double timeSinceLevelLoad = 0;
  int targetFrameRate = -1;
  long frameCount = 0;

  void advance(float unscaledDt) {
    unscaledDeltaTime = unscaledDt;
    deltaTime = unscaledDt * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDt;
    timeSinceLevelLoad += deltaTime;
    ++frameCount;
  }
};

}  // namespace host
