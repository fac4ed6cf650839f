// The quake panel and the main scene's controller, on "Main Camera": magnitude, the buildings'
// gravity, the frame-rate and battery checks, pause and focus notices, and the repair methods.
#pragma once

#include <optional>

#include "host/kept_lookup.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/widgets.h"

namespace game {

class UI : public host::Behaviour {
 public:
  bool isShaking = false;
  bool wait4Shake = true;
  bool isFixing = false;
  bool isWelding = false;
  float realEQ = 0;
  float maxEQ = 0;
  float newDegree = 0;
  host::CompRef<host::Text> DegreeText;
  host::CompRef<host::Text> batteryText;
  bool isGamePause = false;
  int batteryCount = 0;
  int menuOpen = 0;

  // Magnitude of a shake level, bands closed below and open above; 0 below level 1.
  static int magnitudeOf(float level);
  // Gravity scale of the buildings at a magnitude; none below 2, where the scale stays as it is.
  static std::optional<float> buildingGravityAt(float magnitude);
  static constexpr float kRestGravity = 0.15f;
  // Starts of the main scene with a low battery between two warnings.
  static constexpr int kLowBatteryCycle = 7;

  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;

  void FPS_check();
  void ResetGame();
  void QuitGame();
  void openSwitch();
  void freezeRigid();
  void unfreezeRigid();

  void openFixMenu();
  void startFix();
  void showFix();
  void hideFix();
  void skipFix();
  void openSkipFix();

  void lowBattery();
  void closeLowBattMenu();

  void change2Chinese();

  static void registerClass(host::ClassBuilder<UI>& c);

 private:
  void setBuildingsGravity(float scale);
  float appliedGravity_ = -1;  // none yet: a gravity scale is never negative here
  host::Scene::LookupStamp gravityStamp_;
  void hidePanel();
  void computeMagnitude(float level);
  void showMagnitude();
  void checkBattery();
  bool traditionalChinese() const;
  host::KeptLookup camera_{"/Main Camera"};
  host::KeptLookup magnitudeBox_{"info_Box_BG"};
  host::KeptLookup magnitudeTextE_{"Text_EQ Degree E"};
  host::KeptLookup magnitudeTextC_{"Text_EQ Degree C"};
};

}  // namespace game
