/*
 * Turns the shake level into a magnitude and runs what depends on it: the panel, the buildings'
 * gravity and the repair scene. Each update reads the level from shakeDegreeUI, sets realEQ to the
 * present magnitude and raises maxEQ to the highest one seen. maxEQ outlives the panel, because
 * shakeDegreeUI uses it to choose the end of the quake and showFix to choose the repair group.
 * Repairs are steered through animator flags and messages to other objects. A low battery and a
 * low frame rate lead to the same warning panel.
 */
#include "game/quake/ui.h"

#include <limits>

#include "game/device/low_battery_panel.h"
#include "game/economy/gold.h"
#include "game/quake/game_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/traffic/sparkle.h"
#include "host/animator.h"
#include "host/audio.h"
#include "host/device.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<UI> registration("UI");

constexpr int kTargetFrameRate = 30;
// Compared in double precision: a battery at the single-precision 0.15 is not low.
constexpr double kLowBattery = 0.15;
// An average frame rate below this at a scheduled check warns that the device is too slow.
constexpr float kTooSlowFrameRate = 3;

struct Band {
  float from;
  int magnitude;
};
// Lower edges of the magnitude bands, highest first.
constexpr Band kBands[] = {{40, 10}, {36, 9}, {31, 8}, {26, 7}, {21, 6},
                           {17, 5},  {13, 4}, {9, 3},  {5, 2},  {1, 1}};

// One repair group per band of the highest magnitude.
struct RepairGroup {
  float from, below;
  const char* scaffolding;
  const char* crane;
  const char* sparkleTag;
};
// Half-open ranges, so magnitude 5 belongs to the second group only, and 9 and 10 share the last.
// Below 3 nothing matches.
constexpr RepairGroup kRepairGroups[] = {
    {3, 5, "Fix_group_3", "crane34", "sparkle3"},
    {5, 7, "Fix_group_5", "crane56", "sparkle5"},
    {7, 9, "Fix_group_7", "crane78", "sparkle7"},
    {9, std::numeric_limits<float>::infinity(), "Fix_group", "craneB", "sparkle9"},
};
}  // namespace

void UI::registerClass(host::ClassBuilder<UI>& c) {
  c.field("isShaking", &UI::isShaking)
      .field("wait4Shake", &UI::wait4Shake)
      .field("isFixing", &UI::isFixing)
      .field("isWelding", &UI::isWelding)
      .field("realEQ", &UI::realEQ)
      .field("maxEQ", &UI::maxEQ)
      .field("newDegree", &UI::newDegree)
      .field("DegreeText", &UI::DegreeText)
      .field("batteryText", &UI::batteryText)
      .field("isGamePause", &UI::isGamePause)
      .field("batteryCount", &UI::batteryCount)
      .field("menuOpen", &UI::menuOpen);
  c.method("FPS_check", &UI::FPS_check)
      .method("ResetGame", &UI::ResetGame)
      .method("QuitGame", &UI::QuitGame)
      .method("openSwitch", &UI::openSwitch)
      .method("freezeRigid", &UI::freezeRigid)
      .method("unfreezeRigid", &UI::unfreezeRigid)
      .method("openFixMenu", &UI::openFixMenu)
      .method("startFix", &UI::startFix)
      .method("showFix", &UI::showFix)
      .method("hideFix", &UI::hideFix)
      .method("skipFix", &UI::skipFix)
      .method("openSkipFix", &UI::openSkipFix)
      .method("lowBattery", &UI::lowBattery)
      .method("closeLowBattMenu", &UI::closeLowBattMenu)
      .method("change2Chinese", &UI::change2Chinese);
}

int UI::magnitudeOf(float level) {
  // The first edge reached wins, which is why the table runs from the top: 35.9 passes over 40 and
  // 36 and gives 8, while 0.5 gives 0.
  for (const Band& b : kBands)
    if (level >= b.from) return b.magnitude;
  return 0;
}

// Magnitude 2 gives 0.35, 3 gives 0.65 and 4 or more gives 0.85. At 1 or less there is no value,
// and the caller leaves the gravity as it is.
std::optional<float> UI::buildingGravityAt(float magnitude) {
  if (magnitude > 3) return 0.85f;
  if (magnitude > 2) return 0.65f;
  if (magnitude > 1) return 0.35f;
  return std::nullopt;
}

bool UI::traditionalChinese() const {
  return host::isTraditionalChinese(engine().device.language);
}

void UI::awake() {
  engine().time.targetFrameRate = kTargetFrameRate;
  setBuildingsGravity(kRestGravity);
  if (traditionalChinese()) change2Chinese();
}

void UI::start() {
  hidePanel();
  hideFix();
  engine().time.timeScale = 1;
  // Repeated from awake for buildings that have come since; when nothing has changed,
  // setBuildingsGravity returns early.
  setBuildingsGravity(kRestGravity);
  invokeRepeating("FPS_check", 5, 30);
  checkBattery();
}

void UI::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // An open menu holds the level at 0, so the test below fails and no magnitude is taken.
  if (menuOpen > 0) meter.currentLevel = 0;
  if (meter.currentLevel > 2 && !meter.isFixing) {
    computeMagnitude(meter.currentLevel);
    showMagnitude();
  }
}

void UI::computeMagnitude(float level) {
  newDegree = level;
  if (const int m = magnitudeOf(level); m > 0) realEQ = static_cast<float>(m);
  if (const std::optional<float> g = buildingGravityAt(realEQ)) setBuildingsGravity(*g);
}

void UI::showMagnitude() {
  find(magnitudeBox_).get<host::Image>().enabled = true;
  find(traditionalChinese() ? magnitudeTextC_ : magnitudeTextE_).get<host::Text>().enabled = true;
  // The number shows the peak: if the quake sinks from 7 to 4, realEQ follows but the text stays
  // at 7.
  if (realEQ > maxEQ) {
    maxEQ = realEQ;
    DegreeText->text = host::formatNumber(maxEQ);
  }
}

// maxEQ is left alone, as showFix still needs it after startFix has cleared the panel.
void UI::hidePanel() {
  find("info_Box_BG").get<host::Image>().enabled = false;
  find("Text_EQ Degree E").get<host::Text>().enabled = false;
  find("Text_EQ Degree C").get<host::Text>().enabled = false;
  DegreeText->text = " ";
}

// Only this sets the buildings' gravity: it is set again when the scale or the buildings change.
void UI::setBuildingsGravity(float scale) {
  const host::Scene::LookupStamp now = engine().scene().lookupStamp();
  // The stamp is compared as well, since buildings that appear later have not had the present
  // scale set.
  if (scale == appliedGravity_ && now == gravityStamp_) return;
  for (host::GameObject* o : findWithTag("buildings")) o->get<host::Body2D>().setGravityScale(scale);
  appliedGravity_ = scale;
  gravityStamp_ = now;
}

void UI::checkBattery() {
  const bool low = static_cast<double>(engine().device.batteryLevel) < kLowBattery;
  int& battLowTimes = GameManager::classWide(engine()).battLowTimes;
  if (low) {
    ++battLowTimes;
    // The count starts at -1, so the first low start brings it to 0 and warns. Later ones warn
    // only when the count wraps at kLowBatteryCycle.
    if (battLowTimes >= kLowBatteryCycle) battLowTimes = 0;
  }
  // Both tests are needed: the count can still be 0 from an earlier start when the battery is no
  // longer low.
  if (low && battLowTimes == 0) lowBattery();
}

void UI::FPS_check() {
  // avgFPS holds 30 until twenty frames have been averaged, so the check does not warn before
  // then.
  if (find("Main Camera").get<shakeDegreeUI>().avgFPS < kTooSlowFrameRate) lowBattery();
}

void UI::onApplicationPause(bool paused) {
  if (paused) isGamePause = true;
}

void UI::onApplicationFocus(bool focused) {
  if (!focused) return;
  isGamePause = false;
  // Coming back recounts the energy hours; the gold clock is not looked at here.
  sendMessage("/Main Camera", "updateTimeSpan");
}

void UI::ResetGame() {
  sendMessage("Button sound", "sound_click");
  engine().reloadScene();
}

void UI::QuitGame() {
  engine().quit();
}

void UI::openSwitch() {
  find("switchMenu").get<host::Animator>().setBool("isSwitching", true);
}

void UI::freezeRigid() {
  // Takes the bodies out of the simulation without setting their gravity scale, so appliedGravity_
  // needs no update here or in unfreezeRigid.
  for (host::GameObject* o : findWithTag("buildings")) o->get<host::Body2D>().setSimulated(false);
}

void UI::unfreezeRigid() {
  for (host::GameObject* o : findWithTag("buildings")) o->get<host::Body2D>().setSimulated(true);
}

void UI::openFixMenu() {
  sendMessage("Button sound", "sound_click");
  host::Button& addGold = find("Button_addGold").get<host::Button>();
  addGold.interactable = true;
  const int lackGold = find("gold").get<gold>().lackGold;
  host::Animator& switchMenu = find("switchMenu").get<host::Animator>();
  // lackGold is a whole number, so exactly one of the two menus opens: this one at 0 or less, the
  // other from 1.
  if (lackGold <= 0) switchMenu.setBool("FixMenuOpen", true);
  if (lackGold >= 1) {
    addGold.interactable = true;
    switchMenu.setBool("FixMenu02_Open", true);
  }
  find("Button fix").get<host::Animator>().setBool("isWait4fix", false);
}

void UI::startFix() {
  hidePanel();
  find("Button fix").get<host::Animator>().setBool("isWait4fix", false);
  host::Animator& wave = find("wave_base-01").get<host::Animator>();
  wave.enabled = true;
  wave.setBool("isWaveComeIn", false);
  showFix();
  find("Main Camera").get<UI>().isWelding = true;
  find("switchMenu").get<host::Animator>().setBool("FixMenuOpen", false);
  sendMessage("gold", "payFixBill");
}

void UI::showFix() {
  for (const RepairGroup& g : kRepairGroups) {
    if (!(maxEQ >= g.from && maxEQ < g.below)) continue;
    host::GameObject& scaffolding = find(g.scaffolding);
    for (host::Renderer* r : scaffolding.getAllInChildren<host::Renderer>()) r->enabled = true;
    scaffolding.setPosition({0, 0, 0});
    find(g.crane).get<host::ClipPlayer>().play("craneB");
    for (host::GameObject* o : findWithTag(g.sparkleTag)) o->get<sparkle>().enabled = true;
    return;
  }
}

void UI::hideFix() {
  for (host::GameObject* o : findWithTag("fix")) o->get<host::Renderer>().enabled = false;
}

void UI::skipFix() {
  // Counts the quake and opens the report without sending payFixBill, much as shakeDegreeUI does
  // for weak quakes, but with no delay.
  find("Button skip").get<host::Animator>().setBool("isWait4skip", false);
  sendMessage("GameManager", "addFixTimes");
  sendMessage("LeaderBoardManager", "openReportMenu");
}

void UI::openSkipFix() {
  find("Button skip").get<host::Animator>().setBool("isWait4skip", true);
}

void UI::lowBattery() {
  openLowBatteryPanel(*this, batteryText);
}

void UI::closeLowBattMenu() {
  closeLowBatteryPanel(*this);
}

void UI::change2Chinese() {
  const host::StringTable& texts = engine().strings;
  // The magnitude label is not among these texts: it has one object per language, and
  // showMagnitude enables the one that fits.
  find("Button fix/Text").get<host::Text>().text = texts.text("quake.fix");
  find("Button skip/Text").get<host::Text>().text = texts.text("quake.skip");
  find("t_Wait_or_Click").get<host::Text>().text = texts.text("quake.prompt");
  find("CountDown/Text_sec").get<host::Text>().text = texts.text("quake.seconds");
}

}  // namespace game
