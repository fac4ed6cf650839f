/*
 * Keeps the shake level, which rises with acceleration and taps and sinks in steps about a second
 * apart. Each update adds shaking unless stopShake is set, checks whether the quake has ended,
 * then measures the frame rate and lets the level sink. The highest magnitude comes from UI on the
 * same object and picks what follows the quake. isFixing marks that choice as made, so it is not
 * made again, and UI stops updating the magnitude from then on.
 */
#include "game/quake/shake_degree_ui.h"

#include <algorithm>
#include <cmath>

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_fault.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"

namespace game {

namespace {
const host::ClassRegistration<shakeDegreeUI> registration("shakeDegreeUI");

// Filtered accelerations below this count as none; compared in double precision, so a value equal
// to the single-precision 0.15 still counts.
constexpr double kShakeThreshold = 0.15;
constexpr float kMaxStepPerFrame = 0.38f;
constexpr float kTapStep = 0.58f;
constexpr float kFaultTapBonus = 0.15f;
// Below this level, after the stop, the end-of-quake step runs.
constexpr float kQuakeEndLevel = 12;
constexpr int kFramesPerAverage = 20;
}  // namespace

void shakeDegreeUI::registerClass(host::ClassBuilder<shakeDegreeUI>& c) {
  c.field("stopShake", &shakeDegreeUI::stopShake)
      .field("isFixing", &shakeDegreeUI::isFixing)
      .field("countText", &shakeDegreeUI::countText)
      .field("frameRateText", &shakeDegreeUI::frameRateText)
      .field("currentLevel", &shakeDegreeUI::currentLevel)
      .field("autoLevel", &shakeDegreeUI::autoLevel)
      .field("autoDegree", &shakeDegreeUI::autoDegree)
      .field("myTimer", &shakeDegreeUI::myTimer)
      .field("accelX", &shakeDegreeUI::accelX)
      .field("accelX_prev", &shakeDegreeUI::accelX_prev)
      .field("accelX_thisFrame", &shakeDegreeUI::accelX_thisFrame)
      .field("shake_force", &shakeDegreeUI::shake_force)
      .field("max_shake", &shakeDegreeUI::max_shake)
      .field("less_shake", &shakeDegreeUI::less_shake)
      .field("avgFPS", &shakeDegreeUI::avgFPS)
      .field("FPS", &shakeDegreeUI::FPS)
      .field("countFPS", &shakeDegreeUI::countFPS)
      .field("addFPS", &shakeDegreeUI::addFPS)
      .field("randomSfx", &shakeDegreeUI::randomSfx)
      .field("fixRate", &shakeDegreeUI::fixRate);
  c.method("ReportMenu", &shakeDegreeUI::ReportMenu);
}

// Works out as 0.6 plus 12 times the frame time: 60 frames a second give 0.8, 30 give 1 and 15
// give 1.4, so slow frames count for more.
float shakeDegreeUI::frameTimeFactor(float unscaledDt) {
  const float f = 1 + 0.4f * (30 / (1 / unscaledDt) - 1);
  return f > 10 ? 2 : f;
}

void shakeDegreeUI::start() {
  showFrameRate();
}

void shakeDegreeUI::update() {
  if (!stopShake) shake();
  endQuake();
  countFrameRate();
  decay();
  if (currentLevel > 1) sendMessage("Button sound", "random_sound");
  showFrameRate();
  // Kept last, so that the next frame's shake compares its acceleration with this one.
  accelX_prev = accelX;
}

void shakeDegreeUI::ReportMenu() {
  sendMessage("LeaderBoardManager", "openReportMenu");
}

void shakeDegreeUI::shake() {
  const host::Engine& e = engine();
  const float a = e.input.acceleration.x;
  shake_force = a;
  if (a > max_shake) max_shake = a;
  if (a < less_shake) less_shake = a;

  fixRate = frameTimeFactor(e.time.unscaledDeltaTime);

  float v = e.input.acceleration.x * fixRate;
  // Negative values fall below the threshold too and become 0.
  if (static_cast<double>(v) < kShakeThreshold) v = 0;
  accelX = v;

  // The change between frames counts, in either direction: going from 0 to 0.8 adds 0.25, and
  // dropping back to 0 adds 0.25 again. The cap is reached at a change of about 1.22.
  accelX_thisFrame = std::min(std::fabs(v - accelX_prev) / 3.2f, kMaxStepPerFrame);
  currentLevel += accelX_thisFrame;

  if (e.input.getMouseButtonUp(0)) {
    currentLevel += kTapStep;
    if (find(faultButton_).get<btn_fault>().faultOn) currentLevel += kFaultTapBonus;
  }

  const btn_auto& automatic = find(autoButton_).get<btn_auto>();
  autoLevel = automatic.autoLevel;
  // Replaces the level, including whatever this frame's shaking and taps added.
  if (automatic.autoEQing) currentLevel = autoLevel;

  if (currentLevel > kMaxLevel) currentLevel = kMaxLevel;
}

void shakeDegreeUI::endQuake() {
  // From the cap of 42 the level needs sixteen steps of 2 to get below 12, so this can come some
  // sixteen seconds after the stop.
  if (!stopShake || !(currentLevel < kQuakeEndLevel) || isFixing) return;
  const float m = gameObject().get<UI>().maxEQ;
  const auto comeInWave = [&](float height) {
    isFixing = true;
    find("/tasumi").setPosition({-0.184f, height, 0});
    find("wave_base-01").get<host::Animator>().setBool("isWaveComeIn", true);
  };
  if (m >= 10) {
    comeInWave(0.6f);
  } else if (m == 9) {
    comeInWave(0.1f);
  } else if (m == 8) {
    comeInWave(-0.6f);
  } else if (m >= 3 && m < 8) {
    find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
    isFixing = true;
    find("Button_addGold").get<host::Button>().interactable = true;
  } else {
    // Magnitudes below 3 get no repair: the quake is counted here and the report opens after 4
    // seconds.
    isFixing = true;
    sendMessage("GameManager", "addFixTimes");
    invoke("ReportMenu", 4);
  }
}

void shakeDegreeUI::countFrameRate() {
  FPS = static_cast<int>(1 / engine().time.unscaledDeltaTime);
  ++countFPS;
  addFPS += FPS;
  if (countFPS == kFramesPerAverage) {
    // Whole-number division: a sum of 599 gives 29, not 29.95.
    avgFPS = static_cast<float>(addFPS / kFramesPerAverage);
    countFPS = 0;
    addFPS = 0;
  }
}

void shakeDegreeUI::decay() {
  if (myTimer > 0) myTimer -= engine().time.deltaTime;
  if (myTimer > 0) return;
  currentLevel -= 2;
  // A slow device shakes less per second, so it loses less per second while the quake runs.
  if (avgFPS < 10 && !stopShake) currentLevel += 1;
  if (currentLevel <= 0) currentLevel = 0;
  myTimer = 1;
}

// The average changes once every few frames: the text is made again only then.
void shakeDegreeUI::showFrameRate() {
  // The empty check makes the text on the first call, whatever the average is.
  if (avgFPS != shownFPS_ || shownFPSText_.empty()) {
    shownFPSText_ = "FPS:" + host::formatNumber(avgFPS);
    shownFPS_ = avgFPS;
  }
  countText->text = shownFPSText_;
}

}  // namespace game
