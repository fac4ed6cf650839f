// The quake: shake meter, quake panel, countdown and stop, camera shakers, game manager, sounds and
// the low-battery panel. Formulas on small scenes; the whole quake on "scene-main".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_fault.h"
#include "game/disasters/btn_volcano.h"
#include "game/disasters/btn_wave.h"
#include "game/economy/gold.h"
#include "game/quake/arc_sin_shake.h"
#include "game/quake/cam_shake.h"
#include "game/quake/game_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "game/sound/sound_control.h"
#include "game/sound/sound_fx.h"
#include "game/title/opening.h"
#include "host/animator.h"
#include "host/format.h"
#include "host/physics.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;
using Call = app::RecordingAudio::Call;
using Kind = app::RecordingAudio::Kind;

// The quake's rig: the camera with the meter and the panel, the objects their steps reach, two
// building pieces and the sound player.
const char* const kRig = R"({"name": "rig",
  "clips": [{"name": "craneB", "length": 2, "tracks": []}],
  "objects": [
  {"name": "energy", "components": [{"type": "text"}, {"behaviour": "energy", "fields": {"energyF": 5000}}]},
  {"name": "gold", "components": [{"type": "text"}, {"behaviour": "gold"}]},
  {"name": "Box_energy_text", "components": [{"type": "text"}]},
  {"name": "Box_money_text", "components": [{"type": "text"}]},
  {"name": "VcountText", "components": [{"type": "text"}]},
  {"name": "FcountText", "components": [{"type": "text"}]},
  {"name": "WcountText", "components": [{"type": "text"}]},
  {"name": "Main Camera", "position": [0, 0, -15.48], "components": [
    {"type": "camera", "size": 5.5},
    {"behaviour": "UI", "fields": {"DegreeText": "/Canvas-top/Text_Degree", "batteryText": "/Menu03/batteryText"}},
    {"behaviour": "shakeDegreeUI", "fields": {"countText": "/Canvas-top/Text_FPS"}}]},
  {"name": "GameManager", "components": [{"behaviour": "GameManager"}]},
  {"name": "LeaderBoardManager"},
  {"name": "Canvas-top", "components": [{"type": "canvas"}], "children": [
    {"name": "info_Box_BG", "components": [{"type": "image", "enabled": false}]},
    {"name": "Text_EQ Degree E", "components": [{"type": "text", "text": "MAGNITUDE", "enabled": false}]},
    {"name": "Text_EQ Degree C", "components": [{"type": "text", "text": "c", "enabled": false}]},
    {"name": "Text_Degree", "components": [{"type": "text", "text": "x"}]},
    {"name": "Text_FPS", "components": [{"type": "text", "text": ""}]},
    {"name": "wait4shake", "components": [{"type": "animator", "params": {"isWait4Shake": true},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
     "children": [{"name": "t_Wait_or_Click", "components": [{"type": "text", "text": "Shake"}]}]},
    {"name": "CountDown", "components": [{"behaviour": "CountDown"}, {"type": "animator",
      "params": {"isCountDown": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
    {"name": "Button_addGold", "components": [{"type": "button", "interactable": false}]},
    {"name": "Button fix", "components": [{"type": "animator", "params": {"isWait4fix": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
     "children": [{"name": "Text", "components": [{"type": "text", "text": "Repair"}]}]},
    {"name": "Button skip", "components": [{"type": "animator", "params": {"isWait4skip": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
     "children": [{"name": "Text", "components": [{"type": "text", "text": "Skip"}]}]},
    {"name": "switchMenu", "components": [{"type": "animator",
      "params": {"FixMenuOpen": false, "FixMenu02_Open": false, "isSwitching": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}]}]},
  {"name": "Canvas", "children": [
    {"name": "Button_auto", "components": [{"type": "button"}, {"behaviour": "btn_auto"}]},
    {"name": "Button_fault", "components": [{"type": "button"}, {"behaviour": "btn_fault"}]},
    {"name": "Button_Vocano", "components": [{"type": "button"}, {"behaviour": "btn_volcano"}]},
    {"name": "Button_wave", "components": [{"type": "button"}, {"behaviour": "btn_wave"}]}]},
  {"name": "Menu03", "components": [{"type": "animator", "params": {"lowBattery_open": false, "NoEnergy_open": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
   "children": [{"name": "batteryText", "components": [{"type": "text", "text": ""}]}]},
  {"name": "tasumi"},
  {"name": "wave_base-01", "components": [{"type": "animator", "enabled": false, "params": {"isWaveComeIn": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Fix_group_3", "position": [4, 4, 0], "children": [
    {"name": "scaffold", "tag": "fix", "components": [{"type": "sprite"}]}]},
  {"name": "Fix_group_5", "position": [4, 4, 0], "children": [
    {"name": "scaffold", "tag": "fix", "components": [{"type": "sprite"}]}]},
  {"name": "Fix_group_7", "position": [4, 4, 0], "children": [
    {"name": "scaffold", "tag": "fix", "components": [{"type": "sprite"}]}]},
  {"name": "Fix_group", "position": [4, 4, 0], "children": [
    {"name": "scaffold", "tag": "fix", "components": [{"type": "sprite"}]}]},
  {"name": "crane34", "components": [{"type": "clipPlayer", "clips": ["craneB"]}]},
  {"name": "crane56", "components": [{"type": "clipPlayer", "clips": ["craneB"]}]},
  {"name": "crane78", "components": [{"type": "clipPlayer", "clips": ["craneB"]}]},
  {"name": "craneB", "components": [{"type": "clipPlayer", "clips": ["craneB"]}]},
  {"name": "pieceA", "tag": "buildings", "position": [0, 20, 0],
   "components": [{"type": "body", "gravityScale": 1}, {"type": "collider"}]},
  {"name": "pieceB", "tag": "buildings", "position": [3, 20, 0],
   "components": [{"type": "body", "gravityScale": 1}, {"type": "collider"}]},
  {"name": "Button sound", "components": [{"type": "audio", "clip": ""},
    {"behaviour": "soundFX", "fields": {"alarm02": "/Button sound/alarm02", "soundClip": [
      "fix03", "dog01b", "quake_creak", "", "quake_crash", "", "tasumi", "ocean01s", "click", "rebuiled", "",
      "BGMstart", "ding", "dong", "", "BigBoat", "welding", "", "", "impact", "click02", "train_in",
      "train_break", "train_crash"]}}],
   "children": [{"name": "alarm02", "components": [{"type": "audio", "clip": "alarm02", "loop": true, "volume": 0}]}]}
]})";

// Fixture for the quake's checks: one GameRun with helpers to read its meter, panel, animators,
// sounds and log. Nothing is loaded at construction, so a test can change the device or the store
// first and then call loadRig. Calling loadRig again gives a new scene in the same run: the store,
// the log and the GameManager's class-wide counter carry over, which the low-battery tests rely
// on.
class QuakeTest : public ::testing::Test {
 protected:
  // The run takes its options when it is built, so a fixture that needs another language or
  // battery charge has to hand them up through this constructor.
  explicit QuakeTest(GameRunOptions o = {}) : run(o) {}

  // The one frame lets the scene's first steps run before a test looks at it. That frame also
  // counts in the meter's 20-frame average, so tests that count frames must include it.
  void loadRig() {
    run.loadJson(kRig);
    run.frames(1);
  }
  // Both accessors look the component up at each call, so they stay right after another loadRig,
  // while a reference kept from before the reload would belong to the old scene.
  game::shakeDegreeUI& meter() { return run.get<game::shakeDegreeUI>("Main Camera"); }
  game::UI& panel() { return run.get<game::UI>("Main Camera"); }
  // The rig's animators have a single state and no transitions, so the tests read the parameter
  // the game sets and not the state it would lead to.
  bool animatorBool(const std::string& object, const std::string& param) {
    return run.find(object).get<host::Animator>().getBool(param);
  }
  // Counts since the last clearCalls, and both the kind and the clip must match: a looping source
  // that is started shows up as Play, an effect as OneShot.
  int count(Kind kind, const std::string& clip) {
    return static_cast<int>(std::count_if(run.audio.calls().begin(), run.audio.calls().end(),
                                          [&](const Call& c) { return c.kind == kind && c.clip == clip; }));
  }
  // Matches a part of the line and counts over the whole log of the run, which is not cleared
  // between loads. A message sent to an object without a receiver is logged, and that is how the
  // tests see calls to objects the rig leaves bare.
  int logged(const std::string& fragment) {
    return static_cast<int>(
        std::count_if(run.engine->log.lines().begin(), run.engine->log.lines().end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
  }

  GameRun run;
};

// ---- the shake meter ----

TEST(ShakeMeterFormula, FrameTimeFactorIsOneAtThirtyAndTwoPastTen) {
  // The expected values lie on 0.6 + 12 * dt until the result passes 10, where it drops to 2. For
  // 1/15 s that is 0.6 + 0.8 = 1.4; for 0.78 s it is 9.96, still under the limit; for 0.8 s it
  // would be 10.2, so the factor is 2.
  struct Case {
    float dt, factor;
  };
  for (const Case c : {Case{1.0f / 30, 1}, Case{1.0f / 15, 1.4f}, Case{1.0f / 60, 0.8f}, Case{0.78f, 9.96f},
                       Case{0.8f, 2}, Case{2.0f, 2}}) {
    EXPECT_NEAR(game::shakeDegreeUI::frameTimeFactor(c.dt), c.factor, 1e-4f) << "dt " << c.dt;
  }
}

TEST_F(QuakeTest, OnlyChangesOfTheFilteredAccelerationAboveTheThresholdAddToTheLevel) {
  loadRig();
  // Each row builds on the one before, because the meter compares the filtered value with that of
  // the previous frame; reordering the rows changes the expected sums. The gain is the change
  // divided by 3.2: from 0.15 to 0.47 is 0.32, which gives 0.1. From 0.47 to 3.0 would give 0.79
  // and is cut to 0.38, and so is the drop from 3.0 to 0.
  struct Step {
    float accel;
    float accelX;  // after the filter
    float added;   // to the level in this frame
  };
  // Starting from rest: 0.1 is filtered out; the single-precision 0.15 passes the double-precision
  // test; a tilt held steady adds nothing; a big swing adds at most 0.38; negatives count as 0.
  const Step steps[] = {{0.1f, 0, 0},         {0.15f, 0.15f, 0.15f / 3.2f}, {0.15f, 0.15f, 0},
                        {0.47f, 0.47f, 0.1f}, {3.0f, 3.0f, 0.38f},          {-2.0f, 0, 0.38f},
                        {-0.5f, 0, 0}};
  for (const Step& s : steps) {
    // The level keeps growing from row to row, so the gain is measured against its value just
    // before the frame.
    const float before = meter().currentLevel;
    run.engine->setAcceleration({s.accel, 0, 0});
    run.frames(1);
    EXPECT_FLOAT_EQ(meter().accelX, s.accelX) << "accel " << s.accel;
    EXPECT_NEAR(meter().currentLevel - before, s.added, 1e-5f) << "accel " << s.accel;
  }
  // The extremes are taken from the raw reading, not the filtered one: -2 is recorded here
  // although accelX was 0 in that frame.
  EXPECT_FLOAT_EQ(meter().max_shake, 3.0f);
  EXPECT_FLOAT_EQ(meter().less_shake, -2.0f);
}

TEST_F(QuakeTest, ATapAddsPointFiftyEightAndPointSeventyThreeWithTheFaultOpen) {
  loadRig();
  run.tap();
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 0.58f);
  // An open fault adds 0.15 to a tap's 0.58, so the second tap brings the level from 0.58 to 1.31.
  run.get<game::btn_fault>("Button_fault").faultOn = true;
  run.tap();
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 0.58f + 0.58f + 0.15f);
}

TEST_F(QuakeTest, AnAutomaticQuakeSetsTheLevelAndTheCapHolds) {
  loadRig();
  auto& automatic = run.get<game::btn_auto>("/Canvas/Button_auto");
  automatic.enabled = false;  // the level the meter copies is set here, not ramped by the button
  automatic.autoEQing = true;
  automatic.autoLevel = 20;
  // The tap shows that the automatic level replaces the meter's own sum: the result is exactly 20,
  // not 20.58.
  run.tap();
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 20);
  // A level above the cap is cut when it is copied, so the limit also holds for a quake the player
  // does not shake.
  automatic.autoLevel = 50;
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, game::shakeDegreeUI::kMaxLevel);
  automatic.autoEQing = false;
  // With the automatic quake off, the level starts at the cap. The swing counts as a change in the
  // first frame only, and the taps keep pushing in the frames after it.
  run.engine->setAcceleration({5, 0, 0});
  for (int i = 0; i < 5; ++i) {
    run.tap();
    run.frames(1);
  }
  EXPECT_LE(meter().currentLevel, game::shakeDegreeUI::kMaxLevel);
}

TEST_F(QuakeTest, TheLevelFallsByTwoEachSecondAndByOneOnASlowDeviceWhileShaking) {
  loadRig();
  meter().currentLevel = 10;
  // One second on the timer is 30 frames. After 29 of them about 0.03 s is left and the level must
  // still be 10; the two further frames run the timer out with room for rounding, and only one
  // step of 2 is taken.
  meter().myTimer = 1;
  run.frames(29);
  EXPECT_FLOAT_EQ(meter().currentLevel, 10);
  run.frames(2);
  EXPECT_FLOAT_EQ(meter().currentLevel, 8);

  // The average is written by hand because reaching 5 frames a second for real would take a full
  // block of slow frames. With it the step is 1 instead of 2, so 8 becomes 7.
  meter().avgFPS = 5;  // before the next block of 20 frames recomputes it
  // Less than one frame of 1/30 s, so the very next frame takes the step down.
  meter().myTimer = 0.01f;
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 7);

  // Stopped, the level falls by 2 whatever the frame rate; it never goes below 0.
  meter().isFixing = true;
  // Both flags set is the state after the end-of-quake step. The average is again 5, yet the level
  // goes from 7 to 5, a full step of 2.
  meter().stopShake = true;
  meter().avgFPS = 5;
  meter().myTimer = 0.01f;
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 5);
  // 1.5 - 2 would be -0.5; the level is held at 0.
  meter().currentLevel = 1.5f;
  meter().myTimer = 0.01f;
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 0);
}

TEST_F(QuakeTest, TheAverageFrameRateChangesEveryTwentyFramesAndIsShown) {
  loadRig();
  // The average already reads 30 after a single frame, before a first block of 20 is complete, so
  // it starts from that value.
  EXPECT_EQ(run.find("Text_FPS").get<host::Text>().text, "FPS:30");
  const float tenth = app::heldFrameTime(0.1);
  run.frames(18, tenth);  // 19 frames counted with the rig's first
  EXPECT_FLOAT_EQ(meter().avgFPS, 30);
  // FPS follows the current frame at once, while avgFPS keeps its value until the block is full.
  EXPECT_EQ(meter().FPS, 10);
  run.frames(1, tenth);  // one frame at 30 and 19 at 10: 220 / 20, in whole numbers
  EXPECT_FLOAT_EQ(meter().avgFPS, 11);
  // The new block starts empty: 19 more slow frames leave the old 11 in place, and the 20th gives
  // 200 / 20 = 10.
  run.frames(19, tenth);
  EXPECT_FLOAT_EQ(meter().avgFPS, 11);
  run.frames(1, tenth);
  EXPECT_FLOAT_EQ(meter().avgFPS, 10);
  EXPECT_EQ(run.find("Text_FPS").get<host::Text>().text, "FPS:10");
}

// One row of the end-of-quake table. A row expects one of three outcomes: a wave at a given
// height, the offer to repair, or the report.
struct EndCase {
  float maxEQ;
  // The y position that "/tasumi" must have once the wave has been called in.
  float waveHeight;  // NAN when no wave comes
  // Covers two things that go together: the waiting state of "Button fix" and the "Button_addGold"
  // button becoming usable.
  bool repairOffered;
  // The quake is counted in fixTimes at once, but the report itself opens only between three and
  // about four seconds later.
  bool reportFollows;
};

// Joins the rig with a table row per test; the rows come from the INSTANTIATE_TEST_SUITE_P below.
class EndOfQuakeTest : public QuakeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfQuakeTest, TheHighestMagnitudePicksTheWaveTheRepairOrTheReport) {
  const EndCase c = GetParam();
  loadRig();
  // The highest magnitude is set directly so that the row alone decides the outcome, without
  // shaking the rig up to it. It must be in place before the frame in which the stop is noticed.
  panel().maxEQ = c.maxEQ;
  meter().stopShake = true;
  meter().currentLevel = 1.5f;  // below 2, so the panel computes no magnitude of its own
  run.frames(1);
  EXPECT_TRUE(meter().isFixing);
  // NAN marks a row without a wave. It is unequal to everything, itself included, so it has to be
  // tested with isnan and not with a comparison.
  const bool wave = !std::isnan(c.waveHeight);
  EXPECT_EQ(animatorBool("wave_base-01", "isWaveComeIn"), wave);
  if (wave) {
    EXPECT_FLOAT_EQ(run.find("/tasumi").position().y, c.waveHeight);
    EXPECT_FLOAT_EQ(run.find("/tasumi").position().x, -0.184f);
  }
  EXPECT_EQ(animatorBool("Button fix", "isWait4fix"), c.repairOffered);
  EXPECT_EQ(run.find("Button_addGold").get<host::Button>().interactable, c.repairOffered);
  EXPECT_EQ(run.get<game::GameManager>("GameManager").fixTimes, c.reportFollows ? 1 : 0);

  // The rig's "LeaderBoardManager" has no behaviour to take the message, so sending it leaves this
  // line in the log, which stands for the opened report.
  const std::string report = "openReportMenu to \"/LeaderBoardManager\"";
  // 90 frames are three seconds, in which the report must stay away; the next 31 take it just past
  // four seconds, when it must have been asked for once.
  run.frames(3 * 30);
  EXPECT_EQ(logged(report), 0);
  run.frames(31);
  EXPECT_EQ(logged(report), c.reportFollows ? 1 : 0);
  run.frames(5 * 30);
  EXPECT_EQ(logged(report), c.reportFollows ? 1 : 0);  // the end-of-quake step ran once
}

// A stop while the ground still shakes hard must not start the wave or the repair; the
// end-of-quake step is held back until the level has fallen below 12.
TEST_F(QuakeTest, TheEndOfTheQuakeWaitsWhileTheLevelIsTwelveOrMore) {
  loadRig();
  panel().maxEQ = 7;
  meter().stopShake = true;
  meter().currentLevel = 12;
  // Half a second is 15 frames: after 14 the level is still 12 and the step waits. The next two
  // frames take the level down to 10, and one more frame is enough for the end step to have run.
  meter().myTimer = 0.5f;
  run.frames(14);
  EXPECT_FALSE(meter().isFixing);
  run.frames(2);  // the decay takes it to 10
  EXPECT_FLOAT_EQ(meter().currentLevel, 10);
  run.frames(1);
  EXPECT_TRUE(meter().isFixing);
  EXPECT_TRUE(animatorBool("Button fix", "isWait4fix"));
}

// The rows hold the edges of the ranges: 8, 9 and 10 each have their own wave height, 3 and 7 are
// the ends of the repair range, and 2 is the highest magnitude that goes straight to the report.
INSTANTIATE_TEST_SUITE_P(Magnitudes, EndOfQuakeTest,
                         ::testing::Values(EndCase{10, 0.6f, false, false}, EndCase{9, 0.1f, false, false},
                                           EndCase{8, -0.6f, false, false}, EndCase{7, NAN, true, false},
                                           EndCase{3, NAN, true, false}, EndCase{2, NAN, false, true},
                                           EndCase{0, NAN, false, true}));

// ---- the quake panel ----

TEST(QuakePanelFormula, MagnitudeBandsAreClosedBelowAndOpenAbove) {
  // Bands start at 1, 5, 9, 13, 17, 21, 26, 31, 36 and 40, so they are not of equal width:
  // magnitudes 6 to 8 span five levels, 1 to 5 and 9 span four, and 10 has no upper end. Each
  // start is tested and, for many, the level just under the next one, such as 20.99 for 5 and 21
  // for 6.
  struct Case {
    float level;
    int magnitude;
  };
  for (const Case c :
       {Case{0.99f, 0}, Case{1, 1}, Case{4.99f, 1}, Case{5, 2}, Case{8.99f, 2}, Case{9, 3}, Case{12.99f, 3},
        Case{13, 4}, Case{17, 5}, Case{20.99f, 5}, Case{21, 6}, Case{25.99f, 6}, Case{26, 7}, Case{31, 8},
        Case{36, 9}, Case{39.99f, 9}, Case{40, 10}, Case{42, 10}}) {
    EXPECT_EQ(game::UI::magnitudeOf(c.level), c.magnitude) << "level " << c.level;
  }
}

TEST(QuakePanelFormula, BuildingsGetHeavierFromMagnitudeTwo) {
  // No value is different from a low value: it tells the caller to leave the buildings' gravity as
  // it is, so a weak tremor after a strong one does not make them lighter.
  EXPECT_FALSE(game::UI::buildingGravityAt(1).has_value());
  EXPECT_FLOAT_EQ(*game::UI::buildingGravityAt(2), 0.35f);
  EXPECT_FLOAT_EQ(*game::UI::buildingGravityAt(3), 0.65f);
  EXPECT_FLOAT_EQ(*game::UI::buildingGravityAt(4), 0.85f);
  // The gravity stops growing at magnitude 4; 10 gives the same 0.85.
  EXPECT_FLOAT_EQ(*game::UI::buildingGravityAt(10), 0.85f);
}

TEST_F(QuakeTest, ThePanelShowsAndHoldsTheHighestMagnitudeAndTheGravityNeverFalls) {
  loadRig();
  // Looks the piece up at each call, so the checks below see the value after the latest frame.
  const auto gravity = [&] { return run.find("pieceA").get<host::Body2D>().gravityScale(); };
  EXPECT_FLOAT_EQ(gravity(), game::UI::kRestGravity);
  EXPECT_FLOAT_EQ(run.engine->time.timeScale, 1);
  EXPECT_EQ(run.engine->time.targetFrameRate, 30);
  // The rig puts "x" in this text, so the space proves that the panel cleared it at the start.
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, " ");

  meter().currentLevel = 2;  // exactly 2 computes nothing
  run.frames(1);
  EXPECT_FALSE(run.find("info_Box_BG").get<host::Image>().enabled);
  EXPECT_FLOAT_EQ(panel().realEQ, 0);

  // 9.5 lies in the band from 9 up to 13, which is magnitude 3 and gravity 0.65.
  meter().currentLevel = 9.5f;
  run.frames(1);
  EXPECT_TRUE(run.find("info_Box_BG").get<host::Image>().enabled);
  EXPECT_TRUE(run.find("Text_EQ Degree E").get<host::Text>().enabled);
  EXPECT_FALSE(run.find("Text_EQ Degree C").get<host::Text>().enabled);
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, "3");
  EXPECT_FLOAT_EQ(panel().maxEQ, 3);
  EXPECT_FLOAT_EQ(gravity(), 0.65f);
  EXPECT_FLOAT_EQ(run.find("pieceB").get<host::Body2D>().gravityScale(), 0.65f);

  // Level 3 is magnitude 1. realEQ follows the level down, while maxEQ, the text and the gravity
  // stay at what magnitude 3 gave.
  meter().currentLevel = 3;
  run.frames(1);
  EXPECT_FLOAT_EQ(panel().realEQ, 1);
  EXPECT_FLOAT_EQ(panel().maxEQ, 3);
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, "3");
  EXPECT_FLOAT_EQ(gravity(), 0.65f);

  meter().currentLevel = 42;
  run.frames(1);
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, "10");
  EXPECT_FLOAT_EQ(gravity(), 0.85f);

  // A building that appears during the quake gets the quake's gravity too.
  host::GameObject& placed = run.engine->scene().create("pieceC");
  // The new piece shares only the tag and the body with the rig's pieces, and the magnitude is
  // already at its highest. The panel therefore has to look for buildings again during the quake,
  // not just at the start or when the maximum rises.
  placed.add<host::Body2D>();
  placed.setTag("buildings");
  meter().currentLevel = 42;
  run.frames(1);
  EXPECT_FLOAT_EQ(placed.get<host::Body2D>().gravityScale(), 0.85f);
}

TEST_F(QuakeTest, AnOpenPanelHoldsTheLevelAtZero) {
  loadRig();
  // An open panel must not let the city be shaken behind it; menuOpen is the flag the quake panel
  // reads for this.
  panel().menuOpen = 1;
  for (int i = 0; i < 10; ++i) {
    run.tap();
    run.frames(1);
    EXPECT_FLOAT_EQ(meter().currentLevel, 0.58f);  // read at zero, then the meter adds this frame's tap
  }
  EXPECT_FLOAT_EQ(panel().realEQ, 0);
  // With the flag cleared the taps add up again: four of them give 2.32 on top of the 0.58 left
  // over, which is enough to pass 2.
  panel().menuOpen = 0;
  for (int i = 0; i < 4; ++i) {
    run.tap();
    run.frames(1);
  }
  EXPECT_GT(meter().currentLevel, 2);
}

class ChineseQuakeTest : public QuakeTest {
 protected:
  // Static because it is called to build the base class, before the fixture itself exists.
  static GameRunOptions chinese() {
    GameRunOptions o;
    o.language = "zh-TW";
    return o;
  }
  ChineseQuakeTest() : QuakeTest(chinese()) {}
};

TEST_F(ChineseQuakeTest, TheChineseCaptionAndTextsShow) {
  loadRig();
  // The spaces around the words are part of the expected text, so trimming them in the game breaks
  // these checks.
  EXPECT_EQ(run.find("Button fix/Text").get<host::Text>().text, " 修復   ");
  EXPECT_EQ(run.find("Button skip/Text").get<host::Text>().text, "  跳過  ");
  EXPECT_EQ(run.find("t_Wait_or_Click").get<host::Text>().text, "    搖晃手機或點擊");
  // Level 20 is magnitude 5, enough to bring the panel up; the caption then shows in its Chinese
  // form and the English one stays off.
  meter().currentLevel = 20;
  run.frames(1);
  EXPECT_TRUE(run.find("Text_EQ Degree C").get<host::Text>().enabled);
  EXPECT_FALSE(run.find("Text_EQ Degree E").get<host::Text>().enabled);
}

TEST_F(QuakeTest, OtherLanguagesKeepTheSceneTexts) {
  for (const char* language : {"zh-CN", "ja", "en"}) {
    // The language is changed on the running device and must be set before the load, since the new
    // scene picks its texts as it starts. "zh-CN" is among the cases because it also begins with
    // "zh" and still keeps the scene's own texts.
    run.engine->device.language = language;
    loadRig();
    EXPECT_EQ(run.find("Button fix/Text").get<host::Text>().text, "Repair") << language;
  }
}

// ---- the low-battery warning and the frame-rate check ----

class LowBatteryTest : public QuakeTest {
 protected:
  static GameRunOptions lowBattery() {
    GameRunOptions o;
    // Just under the limit: a charge of 0.15 does not count as low, as the test of enough charge
    // shows.
    o.battery = 0.149f;
    return o;
  }
  LowBatteryTest() : QuakeTest(lowBattery()) {}
};

TEST_F(LowBatteryTest, TheWarningShowsAtTheFirstAndEighthLowStartOfARun) {
  // Collects the numbers of the starts that warned. The count of low starts outlives each load, so
  // the warning comes at the first one and then again after every seventh: 1, 8, 15.
  std::vector<int> warned;
  for (int start = 1; start <= 15; ++start) {
    loadRig();
    if (animatorBool("Menu03", "lowBattery_open")) warned.push_back(start);
  }
  EXPECT_EQ(warned, (std::vector<int>{1, 8, 15}));
  EXPECT_EQ(run.get<game::GameManager>("GameManager").batt, 0);
}

TEST_F(QuakeTest, EnoughChargeNeverCountsAndTheTextShowsThePercentage) {
  // Exactly the limit, which still counts as enough. The class-wide counter therefore keeps its
  // starting value of -1 over three starts.
  run.engine->device.batteryLevel = 0.15f;
  for (int start = 0; start < 3; ++start) loadRig();
  EXPECT_EQ(game::GameManager::classWide(*run.engine).battLowTimes, -1);
  EXPECT_FALSE(animatorBool("Menu03", "lowBattery_open"));

  run.engine->device.batteryLevel = 0.07f;
  // Called directly, the method opens the panel at once, without the wait for the first or eighth
  // low start.
  panel().lowBattery();
  EXPECT_TRUE(animatorBool("Menu03", "lowBattery_open"));
  // The text is a space followed by the whole percentage, so 0.07 reads " 7".
  EXPECT_EQ(run.find("Menu03/batteryText").get<host::Text>().text, " 7");
  panel().closeLowBattMenu();
  EXPECT_FALSE(animatorBool("Menu03", "lowBattery_open"));
}

TEST_F(QuakeTest, TheFrameRateCheckWarnsBelowThreeFromFiveSecondsOnEveryThirty) {
  // Half a second a frame is 2 frames a second. The scene starts at 0.5 s; the average shows the
  // slow rate from the 20th frame (10 s), so the check at 5.5 s passes and the one at 35.5 s warns.
  run.loadJson(kRig);
  // The scene is loaded without loadRig, because that would put a frame of 1/30 s into the average
  // and shift the times of the checks.
  const float half = app::heldFrameTime(0.5);
  // 70 frames at half a second reach 35 s, one frame short of the second check. The check at 5.5 s
  // found the average still at its starting 30, since no block of 20 frames was complete.
  run.frames(70, half);
  EXPECT_FLOAT_EQ(meter().avgFPS, 2);
  EXPECT_FALSE(animatorBool("Menu03", "lowBattery_open"));
  run.frames(1, half);
  EXPECT_TRUE(animatorBool("Menu03", "lowBattery_open"));

  loadRig();
  // Exactly 3 frames a second passes: the warning needs a rate below it.
  meter().avgFPS = 3;
  panel().FPS_check();
  EXPECT_FALSE(animatorBool("Menu03", "lowBattery_open"));
}

// ---- the countdown and the stop ----

TEST_F(QuakeTest, TheCountdownStartsAboveLevelTwo) {
  loadRig();
  // The limit itself does not start the countdown; 2.01 does, and in the same frame the prompt to
  // shake goes away.
  meter().currentLevel = 2;
  run.frames(1);
  EXPECT_TRUE(animatorBool("wait4shake", "isWait4Shake"));
  EXPECT_FALSE(animatorBool("CountDown", "isCountDown"));
  meter().currentLevel = 2.01f;
  run.frames(1);
  EXPECT_FALSE(animatorBool("wait4shake", "isWait4Shake"));
  EXPECT_TRUE(animatorBool("CountDown", "isCountDown"));
  meter().currentLevel = 0;  // a falling level does not stop it
  run.frames(1);
  EXPECT_TRUE(animatorBool("CountDown", "isCountDown"));
}

TEST_F(QuakeTest, AnAutomaticQuakeHidesThePromptButRunsNoCountdown) {
  loadRig();
  auto& automatic = run.get<game::btn_auto>("Button_auto");
  // With autoEQing on, the meter takes its level from autoLevel. 10 is well above the limit of 2,
  // so it is the automatic quake and not a low level that keeps the countdown away.
  automatic.autoEQing = true;
  automatic.autoLevel = 10;
  run.frames(1);
  EXPECT_FALSE(animatorBool("wait4shake", "isWait4Shake"));
  EXPECT_FALSE(animatorBool("CountDown", "isCountDown"));
}

TEST_F(QuakeTest, TheStopBooksTheQuakeAndUsesUpOneChargeOfEachPower) {
  // waveAfter differs from waveBefore only for a quake the player shook: an automatic one leaves
  // the wave charges alone, though it uses up the other two powers like any quake.
  struct Case {
    bool automatic;
    int waveBefore, waveAfter;
  };
  for (const Case c : {Case{false, 2, 1}, Case{true, 2, 2}, Case{false, 0, 0}}) {
    loadRig();
    // The counts are set after the load, so whatever the previous case left in the store cannot
    // decide the result.
    run.get<game::btn_volcano>("Button_Vocano").Vcount = 1;
    run.get<game::btn_fault>("Button_fault").Fcount = 0;
    run.get<game::btn_wave>("Button_wave").waveCount = c.waveBefore;
    run.get<game::btn_auto>("Button_auto").autoEQing = c.automatic;
    // The countdown is marked as running by hand, and the message below ends it, so the stop can
    // be tested without waiting for the real countdown.
    run.find("CountDown").get<host::Animator>().setBool("isCountDown", true);
    run.send("CountDown", "stopShake");
    run.frames(1);
    EXPECT_TRUE(meter().stopShake);
    EXPECT_FALSE(animatorBool("CountDown", "isCountDown"));
    EXPECT_EQ(run.get<game::btn_volcano>("Button_Vocano").Vcount, 0);
    EXPECT_EQ(run.get<game::btn_fault>("Button_fault").Fcount, 0);  // -1 for an instant, then clamped
    EXPECT_EQ(run.get<game::btn_wave>("Button_wave").waveCount, c.waveAfter) << "automatic " << c.automatic;
    // The default of -9 tells a missing key from a stored 0, so this proves that the new count was
    // saved.
    EXPECT_EQ(run.engine->store->getInt("VcountP", -9), 0);
  }
  // Stopped, shaking and taps are no longer read, and the countdown does not start again.
  meter().currentLevel = 0;
  // Either input would raise the level by itself, the swing by up to 0.38 and the tap by 0.58; a
  // level that stays at 0 shows that neither is read after the stop.
  run.engine->setAcceleration({3, 0, 0});
  run.tap();
  run.frames(1);
  EXPECT_FLOAT_EQ(meter().currentLevel, 0);
  EXPECT_FALSE(animatorBool("CountDown", "isCountDown"));
}

TEST_F(QuakeTest, EachDingStoresTheEnergyAfterItsSound) {
  loadRig();
  // Drops the sounds of the load so that the counts below belong to the two messages alone.
  run.audio.clearCalls();
  run.send("CountDown", "sound_ding");
  run.send("CountDown", "sound_dong");
  run.frames(1);
  EXPECT_EQ(count(Kind::OneShot, "ding"), 1);
  EXPECT_EQ(count(Kind::OneShot, "dong"), 1);
  EXPECT_TRUE(run.engine->store->hasKey("energySave"));
}

// ---- the repair methods ----

TEST_F(QuakeTest, TheRepairShowsTheGroupOfTheHighestMagnitude) {
  // Magnitudes go in pairs: 3 and 4, 5 and 6, 7 and 8, 9 and 10 each share a group and a crane. At
  // 2 nothing is repaired, so no group may show.
  struct Case {
    float maxEQ;
    const char* group;  // nullptr: none
    const char* crane;
  };
  const char* const groups[] = {"Fix_group_3", "Fix_group_5", "Fix_group_7", "Fix_group"};
  for (const Case c :
       {Case{2, nullptr, nullptr}, Case{3, "Fix_group_3", "crane34"}, Case{4, "Fix_group_3", "crane34"},
        Case{5, "Fix_group_5", "crane56"}, Case{6, "Fix_group_5", "crane56"},
        Case{7, "Fix_group_7", "crane78"}, Case{8, "Fix_group_7", "crane78"}, Case{9, "Fix_group", "craneB"},
        Case{10, "Fix_group", "craneB"}}) {
    loadRig();
    // The scaffolds are plain sprites in the rig, so finding them off proves that they were hidden
    // during the start.
    for (const char* g : groups)
      EXPECT_FALSE(run.find(std::string(g) + "/scaffold").get<host::Renderer>().enabled);
    panel().maxEQ = c.maxEQ;
    panel().showFix();
    for (const char* g : groups) {
      // The null check has to come first: comparing a string with a null pointer is undefined.
      const bool shown = c.group && std::string(g) == c.group;
      EXPECT_EQ(run.find(std::string(g) + "/scaffold").get<host::Renderer>().enabled, shown)
          << c.maxEQ << " " << g;
      // The groups wait at x = 4, and showing one also moves it to x = 0; the others must keep
      // their place.
      EXPECT_FLOAT_EQ(run.find(g).position().x, shown ? 0.0f : 4.0f) << c.maxEQ << " " << g;
    }
    // The four cranes share one clip, so the object that plays is what tells them apart.
    for (const char* crane : {"crane34", "crane56", "crane78", "craneB"}) {
      const bool plays = c.crane && std::string(crane) == c.crane;
      EXPECT_EQ(run.find(crane).get<host::ClipPlayer>().isPlaying(), plays) << c.maxEQ << " " << crane;
    }
  }
}

TEST_F(QuakeTest, TheFixButtonOpensTheRepairPanelOrTheLackingGoldPanel) {
  // lackGold picks the panel: 0 opens the repair, 1 the panel for lacking gold. In both cases the
  // gold button becomes usable and the repair button stops waiting.
  for (const int lack : {0, 1}) {
    loadRig();
    run.get<game::gold>("gold").lackGold = lack;
    // Set by hand because no quake has ended here; without it the later check that the flag was
    // cleared would prove nothing.
    run.find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
    panel().openFixMenu();
    EXPECT_EQ(animatorBool("switchMenu", "FixMenuOpen"), lack == 0);
    EXPECT_EQ(animatorBool("switchMenu", "FixMenu02_Open"), lack == 1);
    EXPECT_TRUE(run.find("Button_addGold").get<host::Button>().interactable);
    EXPECT_FALSE(animatorBool("Button fix", "isWait4fix"));
  }
}

TEST_F(QuakeTest, StartingTheRepairHidesThePanelShowsTheWeldingAndPays) {
  loadRig();
  // Level 20 brings up the magnitude box and its caption, so that startFix has something to hide.
  meter().currentLevel = 20;
  run.frames(1);
  panel().maxEQ = 5;
  run.find("switchMenu").get<host::Animator>().setBool("FixMenuOpen", true);
  panel().startFix();
  EXPECT_FALSE(run.find("info_Box_BG").get<host::Image>().enabled);
  EXPECT_FALSE(run.find("Text_EQ Degree E").get<host::Text>().enabled);
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, " ");
  // The wave's animator is switched off in the rig, so it is startFix that turned it on.
  EXPECT_TRUE(run.find("wave_base-01").get<host::Animator>().enabled);
  EXPECT_TRUE(panel().isWelding);
  EXPECT_TRUE(run.find("Fix_group_5/scaffold").get<host::Renderer>().enabled);
  EXPECT_FALSE(animatorBool("switchMenu", "FixMenuOpen"));
  // -9 would mean that the key was never written; 0 is the cost saved once the repair has been
  // paid.
  EXPECT_EQ(run.engine->store->getInt("repairCostP", -9), 0);
}

TEST_F(QuakeTest, SkippingCountsTheQuakeAndOpensTheReport) {
  loadRig();
  panel().openSkipFix();
  EXPECT_TRUE(animatorBool("Button skip", "isWait4skip"));
  // Skipping counts the quake and asks for the report within the call itself, with no frame run in
  // between, unlike the end of a weak quake, where the report waits more than three seconds.
  panel().skipFix();
  EXPECT_FALSE(animatorBool("Button skip", "isWait4skip"));
  EXPECT_EQ(run.get<game::GameManager>("GameManager").fixTimes, 1);
  EXPECT_EQ(logged("openReportMenu to \"/LeaderBoardManager\""), 1);
}

// ---- the scene buttons of the controller ----

TEST_F(QuakeTest, FreezingStopsTheBuildingsAndTheFocusNoticeChecksTimeAway) {
  loadRig();
  panel().freezeRigid();
  // One piece is checked frozen and the other one released, so both calls must reach the buildings
  // as a group.
  EXPECT_FALSE(run.find("pieceA").get<host::Body2D>().simulated());
  panel().unfreezeRigid();
  EXPECT_TRUE(run.find("pieceB").get<host::Body2D>().simulated());
  panel().openSwitch();
  EXPECT_TRUE(animatorBool("switchMenu", "isSwitching"));

  host::InputEvent pause{host::InputEvent::Kind::Pause, {}};
  pause.flag = true;
  run.engine->queue(pause);
  run.frames(1);
  EXPECT_TRUE(panel().isGamePause);
  // Getting the focus back is enough to end the pause; no second pause event with the flag off is
  // sent.
  host::InputEvent focus{host::InputEvent::Kind::Focus, {}};
  focus.flag = true;
  run.engine->queue(focus);
  run.frames(1);
  EXPECT_FALSE(panel().isGamePause);
  EXPECT_EQ(logged("updateTimeSpan"), 1);  // no userData in the rig: the message finds no receiver
}

// ---- the game manager ----

TEST_F(QuakeTest, TheFirstGameManagerIsKeptAndTheCopiesOfLaterLoadsGo) {
  loadRig();
  // Gives the first manager a count of 1, so it can be told from a fresh copy, which starts at 0.
  run.send("GameManager", "addFixTimes");
  run.frames(1);
  const uint64_t kept = run.find("GameManager").id();
  run.loadJson(kRig);
  // In the new scene's first frame the copy is already out of lookups.
  EXPECT_EQ(run.find("GameManager").id(), kept);
  EXPECT_EQ(run.get<game::GameManager>("GameManager").fixTimes, 1);
  run.frames(2);
  int managers = 0;
  // Walks the whole object list instead of using find, which would return the kept manager even
  // with a copy still present. The two frames before it give the copy time to be removed.
  for (host::GameObject* o : run.engine->scene().allObjects()) managers += o->name() == "GameManager";
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(run.get<game::GameManager>("GameManager").fixTimes, 1);
}

// ---- sounds ----

TEST_F(QuakeTest, RandomNoisesNeedTheirLevelsAndTheSirenStartsAboveTen) {
  loadRig();
  // The limits are 3 for creaks, 6 for soft crashes and 20 for loud ones. Each is tested at its
  // exact value, where nothing may sound, and 0.01 above it.
  struct Case {
    float level;
    int creaks, softCrashes, loudCrashes;  // expected: 0 none, 1 some
  };
  for (const Case c : {Case{3, 0, 0, 0}, Case{3.01f, 1, 0, 0}, Case{6, 1, 0, 0}, Case{6.01f, 1, 1, 0},
                       Case{20, 1, 1, 0}, Case{20.01f, 1, 1, 1}}) {
    run.audio.clearCalls();
    meter().currentLevel = c.level;
    auto& fx = run.get<game::soundFX>("Button sound");
    // Calls the method directly instead of running frames, so the level cannot fall while the
    // draws are made.
    for (int i = 0; i < 5600; ++i) fx.random_sound();
    int creaks = 0, soft = 0, loud = 0;
    for (const Call& call : run.audio.calls()) {
      if (call.kind != Kind::OneShot) continue;
      creaks += call.clip == "quake_creak";
      // Soft and loud crashes use the same clip and differ only in volume, 0.4 against 0.8.
      soft += call.clip == "quake_crash" && std::fabs(call.volume - 0.4f) < 1e-6f;
      loud += call.clip == "quake_crash" && std::fabs(call.volume - 0.8f) < 1e-6f;
    }
    EXPECT_EQ(creaks > 0, c.creaks == 1) << "level " << c.level;
    EXPECT_EQ(soft > 0, c.softCrashes == 1) << "level " << c.level;
    EXPECT_EQ(loud > 0, c.loudCrashes == 1) << "level " << c.level;
    if (c.creaks == 1) {
      // 5600 draws at one in 280 give 20 on average. The spread is about 4.5, so a margin of 15 is
      // more than three times that and chance alone will hardly fail the test.
      EXPECT_NEAR(creaks, 20, 15) << "about one draw in 280";
    }
  }

  loadRig();
  auto& fx = run.get<game::soundFX>("Button sound");
  run.audio.clearCalls();
  meter().currentLevel = 10;
  fx.update();
  fx.random_sound();
  // The siren loops on its own source, so its start is recorded as Play and not as OneShot.
  EXPECT_EQ(count(Kind::Play, "alarm02"), 0);
  EXPECT_FALSE(run.find("Button sound/alarm02").get<host::AudioSource>().isPlaying());
  meter().currentLevel = 18;
  fx.update();
  // The second call finds the siren already running and must not start it again.
  fx.random_sound();
  fx.random_sound();
  EXPECT_EQ(count(Kind::Play, "alarm02"), 1);
  EXPECT_FLOAT_EQ(fx.alarm02_Volume, 0.1f);
  EXPECT_FLOAT_EQ(run.find("Button sound/alarm02").get<host::AudioSource>().volume, 0.1f);
}

TEST_F(QuakeTest, TheRebuiltCityFanfareWaitsForAFinishedQuake) {
  loadRig();
  // No quake has been finished yet, so fixTimes is 0 and the message stays silent; after
  // addFixTimes the same message plays.
  run.send("Button sound", "sound_rebuiled");
  run.frames(1);
  EXPECT_EQ(count(Kind::OneShot, "rebuiled"), 0);
  run.send("GameManager", "addFixTimes");
  run.send("Button sound", "sound_rebuiled");
  run.frames(1);
  EXPECT_EQ(count(Kind::OneShot, "rebuiled"), 1);
}

TEST_F(QuakeTest, EveryEffectMessagePlaysItsSlotAtItsVolume) {
  loadRig();
  struct Case {
    const char* message;
    const char* clip;
    float volume;
  };
  const Case cases[] = {{"sound_fix03", "fix03", 0.4f},
                        {"sound_puppy21", "dog01b", 0.5f},
                        {"sound_dog01b", "dog01b", 0.5f},
                        {"sound_tasumi", "tasumi", 1.2f},
                        {"sound_ocean01s", "ocean01s", 0.9f},
                        {"sound_click", "click", 1.2f},
                        {"sound_BGMstart", "BGMstart", 0.28f},
                        {"sound_ding", "ding", 0.7f},
                        {"sound_dong", "dong", 0.85f},
                        {"sound_BigBoat", "BigBoat", 1.1f},
                        {"sound_welding", "welding", 0.2f},
                        {"sound_impact", "impact", 4},
                        {"sound_click02", "click02", 1.2f},
                        {"sound_train_in", "train_in", 1.5f},
                        {"sound_train_break", "train_break", 1.5f},
                        {"sound_train_crash", "train_crash", 4}};
  // A slot is a position in the soundClip list of the rig, so the empty entries there hold places
  // and must not be removed. Volumes above 1 are expected to reach the audio layer as they are,
  // such as 4 for the impact.
  for (const Case& c : cases) {
    run.audio.clearCalls();
    run.send("Button sound", c.message);
    run.frames(1);
    const auto& calls = run.audio.calls();
    const auto shot =
        std::find_if(calls.begin(), calls.end(), [](const Call& x) { return x.kind == Kind::OneShot; });
    // Stops the test here, because the lines below read through the iterator.
    ASSERT_NE(shot, calls.end()) << c.message;
    EXPECT_EQ(shot->clip, c.clip) << c.message;
    EXPECT_FLOAT_EQ(shot->volume, c.volume) << c.message;
  }
  run.audio.clearCalls();
  const int failedBefore = run.failedLookups();
  // This message is accepted but plays nothing: it must neither fail a lookup nor start a sound.
  run.send("Button sound", "sound_EQ");
  run.frames(1);
  EXPECT_EQ(run.failedLookups(), failedBefore);
  EXPECT_TRUE(std::none_of(run.audio.calls().begin(), run.audio.calls().end(),
                           [](const Call& c) { return c.kind == Kind::OneShot; }));
}

// Only what the sound switch needs. Eight empty entries put "click" at index 8, its place in the
// large rig as well, and the animator's flag starts as false so that switching it on can be seen.
const char* const kSoundSwitch = R"({"name": "switch", "objects": [
  {"name": "Main Camera", "components": [{"type": "camera"},
    {"behaviour": "shakeDegreeUI", "fields": {"countText": "/fps"}}]},
  {"name": "fps", "components": [{"type": "text"}]},
  {"name": "Canvas", "children": [{"name": "Button_auto", "components": [{"behaviour": "btn_auto"}]}]},
  {"name": "Button Sound2", "components": [{"behaviour": "soundControl"}, {"type": "animator",
    "params": {"soundOn": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Button sound", "components": [{"type": "audio", "clip": ""},
    {"behaviour": "soundFX", "fields": {"soundClip": ["", "", "", "", "", "", "", "", "click"]}}]}]})";

TEST(SoundSwitch, MutesEverythingAndIsRememberedAcrossARestart) {
  GameRunOptions o;
  // The three runs below share this directory, and that is how the setting survives. Each run sits
  // in its own block so that it is gone before the next one opens the same store.
  o.dataDir = testing_support::freshDataDir("quake-sound");
  {
    GameRun run(o);
    run.loadJson(kSoundSwitch);
    EXPECT_EQ(run.get<game::soundControl>("Button Sound2").soundOn, 1);
    EXPECT_TRUE(run.find("Button Sound2").get<host::Animator>().getBool("soundOn"));
    EXPECT_TRUE(run.audio.calls().empty());  // a fresh install leaves the master volume alone

    run.send("Button Sound2", "click_sound");
    run.frames(1);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0);
    ASSERT_FALSE(run.audio.calls().empty());
    EXPECT_EQ(run.audio.calls().back().clip, "click");
    // The volume is changed before the click is played, so the click that mutes the game is itself
    // silent, and the one that brings the sound back is heard.
    EXPECT_FLOAT_EQ(run.audio.calls().back().effective, 0);  // the click plays, unheard
    EXPECT_FALSE(run.find("Button Sound2").get<host::Animator>().getBool("soundOn"));
  }
  {
    GameRun run(o);
    run.loadJson(kSoundSwitch);
    EXPECT_EQ(run.get<game::soundControl>("Button Sound2").soundOn, 0);
    // The stored 0 is applied while the scene loads, without a click.
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0);
    EXPECT_FALSE(run.find("Button Sound2").get<host::Animator>().getBool("soundOn"));

    run.send("Button Sound2", "click_sound");
    run.frames(1);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 1);
    EXPECT_GT(run.audio.calls().back().effective, 0);  // heard
    EXPECT_EQ(run.engine->store->getInt("soundOnP", -9), 1);
  }
  {
    GameRun run(o);
    run.engine->store->setInt("soundOnP", 2);  // neither on nor off: nothing is touched
    // Half volume is neither of the two values the switch sets, so a write of 0 or 1 would show.
    run.audio.setMasterVolume(0.5f);
    run.loadJson(kSoundSwitch);
    EXPECT_EQ(run.get<game::soundControl>("Button Sound2").soundOn, 2);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0.5f);
    EXPECT_FALSE(run.find("Button Sound2").get<host::Animator>().getBool("soundOn"));
  }
}

// ---- the shakers ----

const char* const kShakers = R"({"name": "shakers", "objects": [
  {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera"},
    {"behaviour": "shakeDegreeUI", "fields": {"countText": "/fps"}}, {"behaviour": "camShake"}]},
  {"name": "fps", "components": [{"type": "text"}]},
  {"name": "Button sound"},
  {"name": "Canvas", "children": [{"name": "Button_auto", "components": [{"behaviour": "btn_auto"}]}]},
  {"name": "swing", "position": [1, 2, 0], "components": [{"behaviour": "arcSinShake", "fields": {
    "Speed": [3, 5], "Amp": [0.5, 0.25], "StartingTime": 0, "ShakingTime": 1, "EndingTime": 0.5}}]}]})";

TEST(Shakers, TheCameraJittersOnlyAboveLevelFiveWithinItsRadius) {
  GameRun run;
  run.loadJson(kShakers);
  run.frames(1);
  auto& level = run.get<game::shakeDegreeUI>("Main Camera").currentLevel;
  // Taken while the level is still 0, so this is the camera's true resting place.
  const host::Vec3 rest = run.find("Main Camera").localPosition();
  level = 5;
  // Keeps the step down of the level far away, so it stays where the test puts it.
  run.get<game::shakeDegreeUI>("Main Camera").myTimer = 100;
  run.frames(3);
  EXPECT_EQ(run.find("Main Camera").localPosition(), rest);
  level = 5.1f;
  bool moved = false;
  for (int i = 0; i < 10; ++i) {
    run.frames(1);
    const host::Vec3 d = run.find("Main Camera").localPosition() - rest;
    // The radius is the level divided by 450: 5.1 gives about 0.0113. The small extra allows for
    // rounding.
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 5.1f / 450 + 1e-6f);
    // Any single jitter may be tiny, so it is enough that one of the ten frames moved the camera.
    moved = moved || !(d == host::Vec3{});
  }
  EXPECT_TRUE(moved);
  EXPECT_FLOAT_EQ(run.get<game::camShake>("Main Camera").quake, 5.1f / 450);
}

TEST(Shakers, TheSwingFadesInHoldsFadesOutAndReturnsToItsRest) {
  GameRun run;
  run.loadJson(kShakers);
  run.frames(1);
  auto& swing = run.get<game::arcSinShake>("swing");
  swing.StartShake();
  run.frames(1);  // no fade-in time: at rest, then on to full swing
  // With a StartingTime of 0 the fade-in is over in its first frame, which still draws the object
  // at rest.
  EXPECT_EQ(swing.CurrentState, game::arcSinShake::eShaking);
  EXPECT_EQ(run.find("swing").position(), (host::Vec3{1, 2, 0}));
  // Moves the object away and asks for a second start. If that were accepted, StartPos would
  // become (7, 7, 0) and the swing would end there instead of at its real rest.
  run.find("swing").setPosition({7, 7, 0});
  swing.StartShake();  // ignored while the shake runs
  EXPECT_EQ(swing.StartPos, (host::Vec3{1, 2, 0}));

  float widest = 0;
  for (int i = 0; i < 29; ++i) {
    run.frames(1);
    widest = std::max(widest, std::fabs(run.find("swing").position().x - 1));
    // The position is worked out from StartPos in each frame, so the move to 7 has no effect and y
    // stays within its amplitude of 0.25 around 2.
    EXPECT_LE(std::fabs(run.find("swing").position().y - 2), 0.25f + 1e-5f);
  }
  EXPECT_GT(widest, 0.2f);
  // With these, 32 frames have passed since the swing became full, just over the ShakingTime of 1
  // s. The 18 frames that follow are 0.6 s, longer than the EndingTime of 0.5 s.
  run.frames(2);  // a second of full swing is over
  EXPECT_EQ(swing.CurrentState, game::arcSinShake::eEnding);
  run.frames(18);
  EXPECT_FALSE(swing.IsShaking);
  EXPECT_EQ(swing.CurrentState, game::arcSinShake::eNone);
  EXPECT_NEAR(run.find("swing").position().x, 1, 1e-5f);
  EXPECT_NEAR(run.find("swing").position().y, 2, 1e-5f);
}

}  // namespace

// ---- one quake on "scene-main" ----

TEST(QuakeFlow, TapsRaiseTheMagnitudeTheCountdownStopsTheQuakeAndTheSoundsFollow) {
  GameRun run;
  run.load("scene-main");
  run.frames(2);
  auto& meter = run.get<game::shakeDegreeUI>("Main Camera");
  const auto rumble = [&] { return run.find("QuakeRumble").get<host::AudioSource>().volume; };
  EXPECT_TRUE(run.find("wait4shake").get<host::Animator>().getBool("isWait4Shake"));
  EXPECT_FLOAT_EQ(rumble(), 0);

  float highest = 0;
  // 60 taps over 120 frames, which is four seconds. At 0.58 a tap that is about 35, less 2 for
  // each second, so the level should peak well above 21, where magnitude 6 starts.
  for (int i = 0; i < 60; ++i) {
    run.tap();
    run.frames(2);
    highest = std::max(highest, meter.currentLevel);
  }
  const auto& panel = run.get<game::UI>("Main Camera");
  EXPECT_GT(highest, 21);
  EXPECT_GE(panel.maxEQ, 6);
  // The text shows the highest magnitude and not the current one, so it is compared with maxEQ.
  EXPECT_EQ(run.find("Text_Degree").get<host::Text>().text, host::formatNumber(panel.maxEQ));
  EXPECT_TRUE(run.find("info_Box_BG").get<host::Image>().enabled);
  EXPECT_EQ(run.find("CountDown").get<host::Animator>().currentState(), "counting");
  EXPECT_NEAR(rumble(), meter.currentLevel / 15, 0.05f);
  EXPECT_TRUE(run.find("Button sound/alarm02").get<host::AudioSource>().isPlaying());

  // The countdown runs out 15 s after it started, whatever the level does meanwhile.
  run.frames(30 * 10);
  // The taps took four seconds and the countdown began shortly after the first few, so it is now
  // under 14 s old. The two further seconds carry it past 15.
  EXPECT_FALSE(meter.stopShake);
  run.frames(30 * 2);
  EXPECT_TRUE(meter.stopShake);
  EXPECT_NE(run.find("CountDown").get<host::Animator>().currentState(), "counting");
  int beats = 0;
  for (const Call& c : run.audio.calls())
    beats += c.kind == Kind::OneShot && (c.clip == "ding" || c.clip == "dong");
  // Dings and dongs are counted together over the whole countdown.
  EXPECT_EQ(beats, 14);
}

TEST(QuakeFlow, TheSoundSwitchMutesTheGameAndIsRememberedAtTheNextStart) {
  GameRunOptions o;
  // Both runs use this directory; the first ends with its block, so the second starts from what it
  // saved.
  o.dataDir = testing_support::freshDataDir("quake-flow-sound");
  {
    GameRun run(o);
    run.load("scene-main");
    run.frames(2);
    run.click("Button Sound2");
    run.frames(2);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0);
    EXPECT_EQ(run.find("Button Sound2").get<host::Animator>().currentState(), "off");
  }
  GameRun run(o);
  run.load("scene-main");
  run.frames(2);
  EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0);
  EXPECT_EQ(run.find("Button Sound2").get<host::Animator>().currentState(), "off");
  run.click("Button Sound2");
  run.frames(2);
  EXPECT_FLOAT_EQ(run.audio.masterVolume(), 1);
  EXPECT_EQ(run.find("Button Sound2").get<host::Animator>().currentState(), "on");
}

TEST(QuakeFlow, TheLowBatteryPanelFreezesTheShakingUntilItsButtonClosesIt) {
  GameRunOptions o;
  // Under the limit of 0.15, and this is the first low start of the run, so the panel opens by
  // itself.
  o.battery = 0.12f;
  GameRun run(o);
  run.load("scene-main");
  // Half a second for the panel's animation, which also makes "BatteryWatch" active; the same wait
  // follows the click that closes it.
  run.frames(15);
  EXPECT_TRUE(run.find("Menu03").get<host::Animator>().getBool("lowBattery_open"));
  EXPECT_TRUE(run.find("Menu03").findChild("lowBatteryMenu/BatteryWatch").activeSelf());
  EXPECT_EQ(run.find("batteryText").get<host::Text>().text, " 12");
  auto& meter = run.get<game::shakeDegreeUI>("Main Camera");
  for (int i = 0; i < 10; ++i) {
    run.tap();
    run.frames(1);
  }
  EXPECT_LT(meter.currentLevel, 1);  // each frame starts again from 0
  run.click("lowBattery_close");
  run.frames(15);
  EXPECT_FALSE(run.find("Menu03").get<host::Animator>().getBool("lowBattery_open"));
  EXPECT_FALSE(run.find("Menu03").findChild("lowBatteryMenu/BatteryWatch").activeSelf());
  for (int i = 0; i < 10; ++i) {
    run.tap();
    run.frames(1);
  }
  // Ten taps are worth 5.8 together, so passing 4 means that they add up again instead of starting
  // from 0 in each frame.
  EXPECT_GT(meter.currentLevel, 4);
}

// ---- the title's low-battery panel ----

const char* const kTitleNotice = R"({"name": "title", "objects": [
  {"name": "earth-06", "components": [{"type": "audio", "clip": "title_rumble"}, {"type": "clipPlayer", "clips": []},
    {"behaviour": "opening"}]},
  {"name": "wait4shake", "components": [{"type": "animator", "params": {"isWait4Shake": true},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Menu03", "components": [{"type": "animator", "params": {"lowBattery_open": true},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
   "children": [{"name": "BatteryWatch", "components": [{"behaviour": "BatteryMenu_open"}]}]}]})";

TEST(TitleNotice, TheTitlesPanelHoldsTheTitleShakeAtZeroAndCloses) {
  GameRun run;
  run.loadJson(kTitleNotice);
  // Eight taps are more than the title needs to start, so only the open panel can keep the level
  // down. The scene begins with lowBattery_open already true.
  for (int i = 0; i < 8; ++i) {
    run.tap();
    run.frames(1);
  }
  EXPECT_LE(run.get<game::opening>("earth-06").currentLevel, 1);  // six taps would start the title
  // On the title the closing message goes to "BatteryWatch" below the panel, while the flag it
  // clears sits on the animator of "Menu03", its parent.
  run.send("Menu03/BatteryWatch", "closeLowBattMenu");
  run.frames(1);
  EXPECT_FALSE(run.find("Menu03").get<host::Animator>().getBool("lowBattery_open"));
}
