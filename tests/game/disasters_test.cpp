// Bought quakes and disasters: the automatic quake and its magnitude buttons, the volcano, the harbour
// wave, the fault and Super shake. Rules on a small rig; the whole flows on "scene-main".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_fault.h"
#include "game/disasters/btn_volcano.h"
#include "game/disasters/btn_wave.h"
#include "game/disasters/fault.h"
#include "game/disasters/magnit_choice.h"
#include "game/disasters/tasumi.h"
#include "game/disasters/volcan.h"
#include "game/economy/energy.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/physics.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;

// The objects the disaster behaviours reach. The shake meter and the quake panel are there for their
// fields only: their own steps are off, so each test sets the level and the magnitudes itself.
const char* const kRig = R"({"name": "rig",
  "templates": [{"name": "rockFx", "components": [{"behaviour": "rock"}]}],
  "objects": [
  {"name": "energy", "components": [{"type": "text", "text": ""}, {"behaviour": "energy"}]},
  {"name": "Box_energy_text", "components": [{"type": "text", "text": ""}]},
  {"name": "gold"},
  {"name": "Main Camera", "position": [0, 0, -15.48], "components": [
    {"type": "camera", "size": 5.5},
    {"behaviour": "UI", "enabled": false},
    {"behaviour": "shakeDegreeUI", "enabled": false, "fields": {"countText": "/Text_FPS"}}]},
  {"name": "Text_FPS", "components": [{"type": "text", "text": ""}]},
  {"name": "LeaderBoardManager", "components": [{"behaviour": "LeaderBoardManager", "enabled": false}]},
  {"name": "Button sound", "components": [{"type": "audio", "clip": ""},
    {"behaviour": "soundFX", "enabled": false, "fields": {"soundClip": ["fix03", "dog01b", "", "", "", "", "tasumi",
      "", "click", "", "", "", "ding", "dong", "", "BigBoat", "", "", "", "impact", "", "", "", ""]}}]},
  {"name": "CountDown", "components": [{"behaviour": "CountDown", "enabled": false}, {"type": "animator",
    "params": {"isCountDown": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "wait4shake", "components": [{"type": "animator", "params": {"isWait4Shake": true},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Button fix", "components": [{"type": "animator", "params": {"isWait4fix": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Menu02", "components": [{"type": "animator", "params": {"volcano_open": false, "volcano02_open": false,
    "fault_open": false, "fault02_open": false, "Sshake_open": false, "Sshake2_open": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Menu03", "components": [{"type": "animator", "params": {"NoEnergy_open": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Canvas", "children": [
    {"name": "Button_auto", "components": [{"type": "button"}, {"behaviour": "btn_auto"}]},
    {"name": "Button_Vocano", "components": [{"type": "button"}, {"behaviour": "btn_volcano"}]},
    {"name": "Button_fault", "components": [{"type": "button"}, {"behaviour": "btn_fault"}]},
    {"name": "Button_wave", "components": [{"type": "button"}, {"behaviour": "btn_wave"}]},
    {"name": "VcountText", "components": [{"type": "text", "text": "x"}]},
    {"name": "FcountText", "components": [{"type": "text", "text": "x"}]},
    {"name": "WcountText", "components": [{"type": "text", "text": "x"}]}]},
  {"name": "Canvas-top", "children": [
    {"name": "switchMenu", "components": [{"type": "animator", "params": {"autoOpen": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}], "children": [
      {"name": "AutoMenu", "children": [
        {"name": "ok", "children": [{"name": "OkButton", "components": [{"type": "image"}]}]},
        {"name": "Button_magnitude5", "tag": "autoMenu", "components": [
          {"type": "button"}, {"type": "animator", "params": {"choosed": false},
            "layers": [{"name": "l", "states": [{"name": "s"}]}]},
          {"behaviour": "magnit_choice", "fields": {"thisDegree": 5, "thisCost": 200, "costText": "./cost"}}],
         "children": [{"name": "cost", "components": [{"type": "text", "text": ""}]}]},
        {"name": "Button_magnitude10", "tag": "autoMenu", "components": [
          {"type": "button"}, {"type": "animator", "params": {"choosed": false},
            "layers": [{"name": "l", "states": [{"name": "s"}]}]},
          {"behaviour": "magnit_choice", "fields": {"thisDegree": 10, "thisCost": 500, "costText": "./cost"}}],
         "children": [{"name": "cost", "components": [{"type": "text", "text": ""}]},
                      {"name": "needmoreE", "components": [{"type": "image", "enabled": false}], "children": [
                        {"name": "Text-need", "components": [{"type": "text", "text": "Need", "enabled": false}]}]}]}
      ]}]}]},
  {"name": "volcan", "position": [-5, -2, 0], "components": [
    {"type": "animator", "params": {"volcan_on": false, "volcan_click": false, "volcan_disable": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]},
    {"behaviour": "volcan", "fields": {"rockFx": "template:rockFx"}},
    {"type": "collider", "shape": "box", "size": [4, 4], "offset": [0, 2]}],
   "children": [
    {"name": "volcan-smoke", "components": [{"type": "animator", "params": {"explo": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
    {"name": "volcan_Mask", "position": [0, -7.42, 0]},
    {"name": "Particle rock"}]},
  {"name": "CarsA", "components": [{"type": "collider"}]},
  {"name": "CarsB", "components": [{"type": "collider"}]},
  {"name": "cracks_L2", "components": [{"type": "sprite", "enabled": false}]},
  {"name": "cracks_M", "components": [{"type": "sprite", "enabled": false}]},
  {"name": "cracks_R2", "components": [{"type": "sprite", "enabled": false}]},
  {"name": "tasumi", "position": [3, 3, 0], "children": [
    {"name": "wave_base-01", "components": [
      {"type": "animator", "params": {"isWaveComeIn": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]},
      {"behaviour": "tasumi", "fields": {"tasumi_ani": "/tasumi/wave_base-01"}}],
     "children": [
      {"name": "boat", "components": [{"type": "sprite"}], "children": [
        {"name": "scoreObject", "children": [{"name": "Canvas", "children": [
          {"name": "star", "components": [{"type": "image"}]},
          {"name": "Text", "components": [{"type": "text", "text": "+20"}]}]}]}]},
      {"name": "Big_Boat", "active": false}]}]}
  ]})";

// A rig with its store: the energy and the stored counters to start from, written before the scene
// loads as an earlier run would have left them.
struct Rig {
  // The stored values go in before loadJson because the behaviours read them as the scene comes
  // up, and one frame then runs so that each has taken its first step. energySave is written on
  // every construction, even when options name a data directory an earlier run has used. A test
  // that checks the energy kept across a restart therefore loads kRig through a plain GameRun for
  // its second life.
  explicit Rig(float energyAmount, const std::vector<std::pair<std::string, int>>& stored = {},
               const GameRunOptions& options = {})
      : run(options) {
    run.engine->store->setFloat("energySave", energyAmount);
    for (const auto& [key, value] : stored) run.engine->store->setInt(key, value);
    run.loadJson(kRig);
    run.frames(1);
  }
  game::shakeDegreeUI& meter() { return run.get<game::shakeDegreeUI>("Main Camera"); }
  game::UI& panel() { return run.get<game::UI>("Main Camera"); }
  game::energy& energy() { return run.get<game::energy>("energy"); }
  game::btn_auto& automatic() { return run.get<game::btn_auto>("Button_auto"); }
  game::btn_volcano& volcanoButton() { return run.get<game::btn_volcano>("Button_Vocano"); }
  game::btn_fault& faultButton() { return run.get<game::btn_fault>("Button_fault"); }
  game::btn_wave& waveButton() { return run.get<game::btn_wave>("Button_wave"); }
  game::volcan& volcano() { return run.get<game::volcan>("volcan"); }
  // Reads the animator parameter, not the state the animator is in. The rig's animators each have
  // one layer with a single state, so a parameter is the only trace a behaviour leaves there.
  bool param(const std::string& object, const std::string& name) {
    return run.get<host::Animator>(object).getBool(name);
  }
  bool interactable(const std::string& object) { return run.get<host::Button>(object).interactable; }
  std::string text(const std::string& object) { return run.get<host::Text>(object).text; }
  // Counts over every call recorded since the run began, with nothing cleared between steps. A
  // result of 1 therefore also shows that the clip was not played twice. Each comparison adds 0 or
  // 1.
  int sounds(const std::string& clip) const {
    int n = 0;
    for (const auto& c : run.audio.calls()) n += c.clip == clip;
    return n;
  }
  // Delivers the message and then runs one frame, so the checks that follow also see what
  // behaviours do in their next step. Tests that need two messages with no step between them call
  // run.send directly.
  void send(const std::string& object, const std::string& method) {
    run.send(object, method);
    run.frames(1);
  }

  // Owns the engine, the scene and the audio record that all the accessors above reach into, so a
  // reference taken from them must not outlive this Rig.
  GameRun run;
};

// ---- the automatic quake ----

TEST(AutoMenu, ExactPriceStaysOpenOnRefreshButLocksOnCheck) {
  // The two answers are kept apart because the refresh and the check treat the exact price
  // differently, and the row at 500 is where they disagree.
  struct Case {
    float energy;
    bool openAfterReset, openAfterCheck;
  };
  // The magnitude-10 button costs 500. resetAutoMenu leaves it open from 500 up, while checkE
  // wants more than 500, so 499 fails both, 500 passes only the first and 501 passes both.
  for (const Case c : {Case{499, false, false}, Case{500, true, false}, Case{501, true, true}}) {
    SCOPED_TRACE(c.energy);
    Rig rig(c.energy);
    const std::string ten = "AutoMenu/Button_magnitude10";
    rig.send("Button_auto", "resetAutoMenu");
    EXPECT_EQ(rig.interactable(ten), c.openAfterReset);
    rig.send(ten, "checkE");
    EXPECT_EQ(rig.interactable(ten), c.openAfterCheck);
    // The magnitude-10 note shows once that button has been locked, and stays.
    rig.send("Button_auto", "resetAutoMenu");
    EXPECT_EQ(rig.run.get<host::Text>(ten + "/needmoreE/Text-need").enabled, !c.openAfterCheck);
    EXPECT_EQ(rig.run.get<host::Image>(ten + "/needmoreE").enabled, !c.openAfterCheck);
    // The note is hidden by switching off its image and its text, not by deactivating the object,
    // so the object itself reads as active in all three cases.
    EXPECT_TRUE(rig.run.find("AutoMenu/Button_magnitude10/needmoreE").activeSelf());
  }
}

// The two buttons know of each other only through the shared "autoMenu" tag and the choice held by
// btn_auto. Choosing 10 and then 5 must leave exactly one selected, in both the field and the
// animator parameter, or the menu would show a choice that the confirm button does not buy.
TEST(AutoMenu, ChoosingOneDeselectsTheOtherAndPressingAgainOnlyHidesConfirm) {
  Rig rig(1000);
  const std::string five = "AutoMenu/Button_magnitude5", ten = "AutoMenu/Button_magnitude10";
  auto& okImage = rig.run.get<host::Image>("/Canvas-top/switchMenu/AutoMenu/ok/OkButton");
  // The label is built from thisCost when the scene loads: a cost of 200 is shown as "-200" before
  // anything has been pressed.
  EXPECT_EQ(rig.text(five + "/cost"), "-200");

  rig.send(ten, "isSelected");
  rig.send(five, "isSelected");
  EXPECT_FALSE(rig.run.get<game::magnit_choice>(ten).selected);
  EXPECT_FALSE(rig.param(ten, "choosed"));
  EXPECT_TRUE(rig.run.get<game::magnit_choice>(five).selected);
  EXPECT_TRUE(rig.param(five, "choosed"));
  EXPECT_TRUE(okImage.enabled);
  EXPECT_EQ(rig.automatic().autoDegree, 5);
  EXPECT_EQ(rig.automatic().autoCost, 200);

  rig.send(five, "isSelected");
  EXPECT_FALSE(rig.run.get<game::magnit_choice>(five).selected);
  EXPECT_FALSE(okImage.enabled);
  // Taking the choice back hides the confirm button but leaves autoDegree at 5 and autoCost at
  // 200. Those two fields alone therefore do not tell whether a choice stands; the button's
  // selected flag does.
  EXPECT_EQ(rig.automatic().autoDegree, 5);
  EXPECT_EQ(rig.automatic().autoCost, 200);
}

// The menu checks its prices again a moment after it opens; a choice made before that stays shown
// as chosen, since the confirm button buys it.
TEST(AutoMenu, AQuickChoiceStaysChosenThroughTheRefreshAfterOpening) {
  // 499 pays for magnitude 5 at 200 but not for magnitude 10 at 500, so the same refresh has one
  // button to leave chosen and another to lock.
  Rig rig(499);
  const std::string five = "AutoMenu/Button_magnitude5", ten = "AutoMenu/Button_magnitude10";
  rig.send("Button_auto", "isOpenMenu");
  rig.send(five, "isSelected");
  rig.run.frames(45);  // past the refresh, 1.2 s after opening
  EXPECT_TRUE(rig.run.get<game::magnit_choice>(five).selected);
  EXPECT_TRUE(rig.param(five, "choosed"));
  EXPECT_TRUE(rig.run.get<host::Image>("/Canvas-top/switchMenu/AutoMenu/ok/OkButton").enabled);
  EXPECT_FALSE(rig.interactable(ten));  // the refresh still locks what the energy cannot pay
  EXPECT_EQ(rig.automatic().autoDegree, 5);
}

// menuOpen is a count rather than a flag, so opening has to add one and closing has to take that
// one away. While the panel is up the volcano is disabled and the wait-for-shake animation is off.
// Closing must restore both, or the game would stay blocked behind a panel that is gone.
TEST(AutoMenu, OpeningCountsAPanelAndClosingReleasesTheGame) {
  Rig rig(1000);
  rig.send("Button_auto", "isOpenMenu");
  EXPECT_EQ(rig.panel().menuOpen, 1);
  EXPECT_TRUE(rig.param("switchMenu", "autoOpen"));
  EXPECT_TRUE(rig.param("volcan", "volcan_disable"));
  EXPECT_FALSE(rig.param("wait4shake", "isWait4Shake"));
  rig.send("Button_auto", "closeAutoMenu");
  EXPECT_EQ(rig.panel().menuOpen, 0);
  EXPECT_FALSE(rig.param("switchMenu", "autoOpen"));
  EXPECT_FALSE(rig.param("volcan", "volcan_disable"));
  EXPECT_TRUE(rig.param("wait4shake", "isWait4Shake"));
}

// The shake meter and the quake panel are switched off in the rig, so nothing but this test moves
// maxEQ. That lets it hold the ramp below the chosen magnitude for as long as it likes and pick
// the very frame on which the quake must stop.
TEST(AutoQuake, RampsAFrameAtATimeAndStopsOnceAtTheChosenMagnitude) {
  Rig rig(1500, {{"VcountP", 1}, {"FcountP", 1}, {"WcountP", 2}});
  rig.send("AutoMenu/Button_magnitude10", "isSelected");
  rig.send("Button_auto", "startAuto");
  ASSERT_TRUE(rig.automatic().autoEQing);
  EXPECT_FALSE(rig.interactable("Button_auto"));
  // 1500 less the 500 of magnitude 10. The target is compared and not energyF, because this
  // purchase sets a target for the shown energy, whereas the volcano's price comes off energyF at
  // once.
  EXPECT_EQ(rig.energy().energyTarget, 1000);
  // The start value is read from the behaviour, because the send above has already run a frame of
  // the ramp. Adding 0.05f forty times, rather than adding 2 once, repeats the rounding that the
  // behaviour itself collects.
  float expected = rig.automatic().autoLevel;
  for (int i = 0; i < 40; ++i) {
    rig.run.frames(1);
    expected += 0.05f;
  }
  EXPECT_FLOAT_EQ(rig.automatic().autoLevel, expected);
  EXPECT_FALSE(rig.meter().stopShake);

  // One magnitude short of the chosen 10 must not stop the quake, even over two frames; reaching
  // 10 must stop it within one. The stop follows maxEQ and not autoLevel, which is still climbing
  // all the while.
  rig.panel().maxEQ = 9;
  rig.run.frames(2);
  EXPECT_FALSE(rig.meter().stopShake);
  rig.panel().maxEQ = 10;
  rig.run.frames(1);
  EXPECT_TRUE(rig.meter().stopShake);
  // One quake end used up the volcano and the fault, and no Super shake charge.
  rig.run.frames(3);
  EXPECT_EQ(rig.volcanoButton().Vcount, 0);
  EXPECT_EQ(rig.faultButton().Fcount, 0);
  EXPECT_EQ(rig.waveButton().waveCount, 2);
}

// The message is sent with no automatic quake running, which isolates the bookkeeping at a quake's
// end. The volcano and the fault each drop from 1 to 0, while the Super shake count stays at 2.
TEST(AutoQuake, StopAutoShakeBooksTheQuakeAndLeavesSuperShakeAlone) {
  Rig rig(1000, {{"VcountP", 1}, {"FcountP", 1}, {"WcountP", 2}});
  rig.send("Button_auto", "stopAutoShake");
  EXPECT_TRUE(rig.meter().stopShake);
  EXPECT_EQ(rig.volcanoButton().Vcount, 0);
  EXPECT_EQ(rig.faultButton().Fcount, 0);
  EXPECT_EQ(rig.waveButton().waveCount, 2);
  // The default of -1 separates a stored zero from a key that was never written: a count lowered
  // only in memory would not read back as 0 here.
  EXPECT_EQ(rig.run.engine->store->getInt("VcountP", -1), 0);
  EXPECT_EQ(rig.run.engine->store->getInt("FcountP", -1), 0);
  EXPECT_EQ(rig.run.engine->store->getInt("WcountP", -1), 2);
  EXPECT_EQ(rig.text("VcountText"), "0");
  EXPECT_EQ(rig.text("WcountText"), "2");
}

// The limit is strict: exactly 2 leaves the button open and 2.01 locks it. The lock also holds
// when the level falls back to 0, so it records that a quake has taken place and does not merely
// mirror the current level.
TEST(AutoQuake, AnyQuakeAboveLevelTwoLocksTheButton) {
  Rig rig(1000);
  rig.meter().currentLevel = 2;
  rig.run.frames(1);
  EXPECT_TRUE(rig.interactable("Button_auto"));
  rig.meter().currentLevel = 2.01f;
  rig.run.frames(1);
  EXPECT_FALSE(rig.interactable("Button_auto"));
  rig.meter().currentLevel = 0;
  rig.run.frames(1);
  EXPECT_FALSE(rig.interactable("Button_auto"));
}

// ---- the volcano ----

TEST(Volcano, PanelChoiceAtExactlyThePrice) {
  // The volcano costs 500 and its purchase panel needs more than that, so exactly 500 opens the
  // other panel and 501 is the least that can buy. The fault follows the same strict rule, while
  // Super shake accepts its exact price.
  for (const auto& [amount, purchasePanel] : {std::pair{500.0f, false}, std::pair{501.0f, true}}) {
    SCOPED_TRACE(amount);
    Rig rig(amount);
    rig.send("Button_Vocano", "isOpenMenu");
    EXPECT_TRUE(rig.volcanoButton().volcanoMenuOpen);
    EXPECT_EQ(rig.param("Menu02", "volcano_open"), purchasePanel);
    EXPECT_EQ(rig.param("Menu02", "volcano02_open"), !purchasePanel);
    // A second press only clears the flag.
    rig.send("Button_Vocano", "isOpenMenu");
    EXPECT_FALSE(rig.volcanoButton().volcanoMenuOpen);
    EXPECT_EQ(rig.param("Menu02", "volcano_open"), purchasePanel);
  }
}

// The inner block ends the first life, closing its store before the second life opens the same
// directory. Of the 800 the volcano takes 500, and the remaining 300 must read the same after the
// restart, which shows that restoring the volcano does not charge for it again.
TEST(Volcano, BuyingShowsItStoresOneAndSurvivesARestart) {
  const std::string data = testing_support::freshDataDir("volcano-restart");
  {
    Rig rig(800, {}, {.dataDir = data});
    rig.send("Button_Vocano", "showVolcano");
    EXPECT_TRUE(rig.param("volcan", "volcan_on"));
    EXPECT_FALSE(rig.interactable("Button_Vocano"));
    EXPECT_FLOAT_EQ(rig.energy().energyF, 300);
    EXPECT_EQ(rig.energy().energyInt, 300);
    EXPECT_EQ(rig.run.engine->store->getInt("VcountP", -1), 1);
    EXPECT_EQ(rig.text("VcountText"), "1");
  }
  // A plain GameRun is used because building another Rig would write energySave afresh and hide
  // what the first life had stored.
  GameRun again({.dataDir = data});
  again.loadJson(kRig);
  again.frames(1);
  EXPECT_TRUE(again.get<host::Animator>("volcan").getBool("volcan_on"));
  EXPECT_FALSE(again.get<host::Button>("Button_Vocano").interactable);
  EXPECT_EQ(again.get<host::Text>("VcountText").text, "1");
  EXPECT_FLOAT_EQ(again.get<game::energy>("energy").energyF, 300);
}

// Each click ends in a release that lifts the mask by 0.07, so eleven lift it by 0.77 without an
// eruption, and the twelfth sets it off. The meter is off in the rig, so the level stays at 0
// until the eruption itself sets it to exactly 10.
TEST(Volcano, EachReleaseRaisesTheMaskAndTheTwelfthErupts) {
  Rig rig(1000);
  auto& mask = rig.run.find("volcan_Mask");
  const float start = mask.position().y;
  for (int i = 1; i <= 11; ++i) {
    rig.run.click("volcan");
    rig.run.frames(1);
  }
  // The tolerance leaves room for the rounding of eleven separate float additions, yet is far
  // smaller than the 0.07 of a single release, so a missed or doubled one still fails.
  EXPECT_NEAR(mask.position().y, start + 11 * 0.07f, 1e-4f);
  EXPECT_FALSE(rig.volcano().volcano_expo);
  EXPECT_FLOAT_EQ(rig.meter().currentLevel, 0);
  EXPECT_FALSE(rig.run.find("volcan").findChild("Particle rock").activeSelf());

  rig.run.click("volcan");
  rig.run.frames(1);
  EXPECT_TRUE(rig.volcano().volcano_expo);
  EXPECT_TRUE(rig.param("volcan-smoke", "explo"));
  EXPECT_TRUE(rig.run.find("volcan").findChild("Particle rock").activeSelf());
  EXPECT_FLOAT_EQ(rig.meter().currentLevel, 10);

  // After the eruption releases change nothing.
  const float erupted = mask.position().y;
  rig.run.click("volcan");
  rig.run.frames(1);
  EXPECT_FLOAT_EQ(mask.position().y, erupted);
  EXPECT_FLOAT_EQ(rig.meter().currentLevel, 10);
}

// The two blocks are tried one after the other, and menuOpen goes back to 0 before stopShake is
// set, so the second click is held back by the stopped quake alone. One leaking release would move
// the mask by 0.07 and fail the final comparison.
TEST(Volcano, ReleasesWaitWhileAPanelIsOpenOrTheQuakeHasStopped) {
  Rig rig(0);
  auto& mask = rig.run.find("volcan_Mask");
  const float start = mask.position().y;
  rig.panel().menuOpen = 1;
  rig.run.click("volcan");
  rig.run.frames(1);
  rig.panel().menuOpen = 0;
  rig.meter().stopShake = true;
  rig.run.click("volcan");
  rig.run.frames(1);
  EXPECT_FLOAT_EQ(mask.position().y, start);
}

TEST(Volcano, PressesThrowRocksOnlyInAHandMadeQuakeAboveLevelTwo) {
  struct Case {
    float level;
    bool automatic, stopped, throws;
  };
  // Level 2 lies on the limit and throws nothing, while 2.5 does. The two rows at level 5 are well
  // above the limit, so only the automatic quake or the stop can be what holds the rocks back.
  for (const Case c : {Case{2, false, false, false}, Case{2.5f, false, false, true},
                       Case{5, true, false, false}, Case{5, false, true, false}}) {
    SCOPED_TRACE(c.level);
    Rig rig(0);
    rig.meter().currentLevel = c.level;
    rig.meter().stopShake = c.stopped;
    rig.automatic().autoEQing = c.automatic;
    // A click is a press and a release, and the two have separate rules: the press may throw
    // rocks, the release raises the mask. The mask starts at -2 - 7.42 = -9.42 and one release
    // brings it to -9.35, so comparing with -9.41 tells whether the release counted.
    rig.run.click("volcan");
    rig.run.frames(1);
    EXPECT_EQ(rig.run.engine->tryFind("rockFx(Clone)") != nullptr, c.throws);
    EXPECT_EQ(rig.sounds("impact"), c.throws ? 1 : 0);
    EXPECT_EQ(rig.param("volcan", "volcan_click"), c.throws);
    // The release still raises the mask, whatever the level, unless the quake has stopped.
    EXPECT_EQ(rig.run.find("volcan_Mask").position().y > -9.41f, !c.stopped);
  }
}

TEST(Volcano, RockBurstLandsUnderTheFingerAndGoesAfterASecondAndAHalf) {
  Rig rig(0);
  rig.meter().currentLevel = 5;
  rig.run.click("volcan");
  rig.run.frames(1);
  host::GameObject* burst = rig.run.engine->tryFind("rockFx(Clone)");
  ASSERT_NE(burst, nullptr);
  const host::Vec2 aimed = rig.run.engine->clickPoint(rig.run.find("volcan"));
  // clickPoint measures y from the top of the screen and screenToWorld from the bottom, so y is
  // turned over with the screen height of 720. Without that the burst would be looked for in the
  // wrong half of the screen. Only x and y are compared afterwards.
  const host::Vec3 expected = rig.run.engine->screenToWorld({aimed.x, 720 - aimed.y, 10.4f});
  EXPECT_NEAR(burst->position().x, expected.x, 1e-3f);
  EXPECT_NEAR(burst->position().y, expected.y, 1e-3f);
  // With the frame already run after the click this makes 44 frames, at which the burst must still
  // exist. Three more make 47, by which it must be gone. The gap leaves a little slack around the
  // moment of removal.
  rig.run.frames(43);
  EXPECT_NE(rig.run.engine->tryFind("rockFx(Clone)"), nullptr);
  rig.run.frames(3);
  EXPECT_EQ(rig.run.engine->tryFind("rockFx(Clone)"), nullptr);
}

TEST(Volcano, EruptsByItselfOnlyInAStrongAutomaticQuakeWithAVolcanoBought) {
  struct Case {
    bool automatic;
    float magnitude;
    int charges;
    bool erupts;
  };
  // The first row meets all three conditions and each later row breaks one: a magnitude of 8 is
  // not above the limit, no charge is left, or the quake is not automatic. The two rows with
  // magnitude 10 show that strength alone is not enough.
  for (const Case c : {Case{true, 9, 1, true}, Case{true, 8, 1, false}, Case{true, 10, 0, false},
                       Case{false, 10, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.automatic << " " << c.magnitude << " " << c.charges);
    Rig rig(0);
    rig.automatic().autoEQing = c.automatic;
    rig.automatic().autoDegree = 10;
    // The volcano judges the strength by realEQ, whereas the automatic quake's stop and the
    // harbour wave go by maxEQ. Setting the wrong one of the two here would leave the eruption
    // untested.
    rig.panel().realEQ = c.magnitude;
    rig.volcanoButton().Vcount = c.charges;
    rig.run.frames(1);
    EXPECT_EQ(rig.volcano().volcano_expo, c.erupts);
    EXPECT_EQ(rig.param("volcan-smoke", "explo"), c.erupts);
    // An eruption brought on by an automatic quake leaves the level alone, unlike the twelfth
    // release by hand, which sets it to 10.
    EXPECT_FLOAT_EQ(rig.meter().currentLevel, 0);
  }
}

// ---- the harbour wave ----

TEST(Tsunami, TheBoatScoresTwentyOrFiftyWithTheBigBoat) {
  struct Case {
    float magnitude;
    int score;
    bool bigBoat;
  };
  // Only magnitude 10 brings the big boat, which replaces the small one: its sprite and star are
  // hidden and its "+20" is emptied. The score is then 50 and not 20 + 50, so exactly one of the
  // two awards may be given.
  for (const Case c : {Case{8, 20, false}, Case{9, 20, false}, Case{10, 50, true}}) {
    SCOPED_TRACE(c.magnitude);
    Rig rig(0);
    rig.panel().maxEQ = c.magnitude;
    // The rig's animator has no clip of its own to drive the wave, so the test sends its messages
    // by hand, the sound before the boat.
    rig.send("wave_base-01", "sound_BigBoat");
    rig.send("wave_base-01", "show_BigBoat");
    EXPECT_EQ(rig.run.get<game::LeaderBoardManager>("/LeaderBoardManager").playerScore, c.score);
    EXPECT_EQ(rig.sounds("BigBoat"), c.bigBoat ? 1 : 0);
    EXPECT_EQ(rig.run.find("wave_base-01").findChild("Big_Boat").activeSelf(), c.bigBoat);
    EXPECT_EQ(rig.run.get<host::Renderer>("/tasumi/wave_base-01/boat").enabled, !c.bigBoat);
    EXPECT_EQ(rig.run.get<host::Image>("/tasumi/wave_base-01/boat/scoreObject/Canvas/star").enabled,
              !c.bigBoat);
    EXPECT_EQ(rig.text("/tasumi/wave_base-01/boat/scoreObject/Canvas/Text"), c.bigBoat ? "" : "+20");
  }
}

// The rig places the wave at (3, 3), so finding it at (-0.184, -0.6) shows that the behaviour
// moves it to its calm position. Afterwards the wave's sound and its boat must both leave the
// repair waiting. If either released it, the repair could begin while the wave was still running.
TEST(Tsunami, RestsAtItsCalmHeightAndOnlyTheStopReleasesTheRepair) {
  Rig rig(0);
  const host::Vec3 calm = rig.run.find("/tasumi").position();
  EXPECT_FLOAT_EQ(calm.x, -0.184f);
  EXPECT_FLOAT_EQ(calm.y, -0.6f);
  rig.panel().maxEQ = 10;
  rig.send("wave_base-01", "sound_tasumi");
  rig.send("wave_base-01", "show_BigBoat");
  EXPECT_FALSE(rig.param("Button fix", "isWait4fix"));
  EXPECT_FALSE(rig.meter().isFixing);
  // The stop does three things together: it lets the repair button in, marks the meter as fixing
  // and switches off the wave's animator so that the wave does not run on.
  rig.send("wave_base-01", "tasumi_stop");
  EXPECT_TRUE(rig.param("Button fix", "isWait4fix"));
  EXPECT_TRUE(rig.meter().isFixing);
  EXPECT_FALSE(rig.run.get<host::Animator>("wave_base-01").enabled);
  EXPECT_EQ(rig.sounds("tasumi"), 1);
}

// ---- the fault ----

TEST(Fault, StoredPurchaseOpensAgainWithoutPayment) {
  // A stored count of 1 is enough to open the cracks, switch off the cars' colliders and lock the
  // button. The energy stays at 700 and the count at 1, so restoring goes round the paying path;
  // going through it would cost 300.
  Rig rig(700, {{"FcountP", 1}});
  EXPECT_TRUE(rig.faultButton().faultOn);
  EXPECT_EQ(rig.faultButton().Fcount, 1);
  for (const char* crack : {"cracks_L2", "cracks_M", "cracks_R2"})
    EXPECT_TRUE(rig.run.get<host::SpriteRenderer>(crack).enabled) << crack;
  EXPECT_FALSE(rig.run.get<host::Collider2D>("CarsA").isEnabled());
  EXPECT_FALSE(rig.run.get<host::Collider2D>("CarsB").isEnabled());
  EXPECT_FALSE(rig.interactable("Button_fault"));
  EXPECT_FLOAT_EQ(rig.energy().energyF, 700);
  EXPECT_EQ(rig.text("FcountText"), "1");
}

TEST(Fault, PanelChoiceAtExactlyThePriceAndThePurchase) {
  // The fault costs 300 and needs more than that. At 301 the purchase panel opens, and the
  // purchase below leaves exactly 1.
  for (const auto& [amount, purchasePanel] : {std::pair{300.0f, false}, std::pair{301.0f, true}}) {
    SCOPED_TRACE(amount);
    Rig rig(amount);
    rig.send("Button_fault", "isOpenMenu");
    EXPECT_EQ(rig.param("Menu02", "fault_open"), purchasePanel);
    EXPECT_EQ(rig.param("Menu02", "fault02_open"), !purchasePanel);
  }
  Rig rig(301);
  rig.send("Button_fault", "showFault");
  EXPECT_TRUE(rig.faultButton().faultOn);
  EXPECT_EQ(rig.energy().energyInt, 1);
  EXPECT_EQ(rig.run.engine->store->getInt("FcountP", -1), 1);
  EXPECT_EQ(rig.text("FcountText"), "1");
  EXPECT_TRUE(rig.run.get<host::SpriteRenderer>("cracks_M").enabled);
}

TEST(Fault, EachTapReleaseAddsPointSevenThreeWhileTheFaultIsOpen) {
  // A tap adds 0.58 to the level with the fault closed and 0.73 with it open, so the fault is
  // worth 0.15 a tap. A stored count of 0 behaves like no purchase.
  for (const auto& [open, gain] : {std::pair{false, 0.58f}, std::pair{true, 0.73f}}) {
    SCOPED_TRACE(open);
    Rig rig(0, {{"FcountP", open ? 1 : 0}});
    // Taps are turned into level by the meter's own step, which the rig leaves off, so it is
    // switched on here. The frame after it lets the meter take its first step before the level is
    // read for comparison.
    rig.meter().enabled = true;
    rig.run.frames(1);
    const float before = rig.meter().currentLevel;
    rig.run.tap();
    rig.run.frames(1);
    EXPECT_NEAR(rig.meter().currentLevel - before, gain, 1e-5f);
  }
}

TEST(Fault, CrackFollowsTheStrongestShakingAndNeverShrinks) {
  // A scene of its own, because kRig holds neither the fault nor the hole behaviour. The meter
  // stays disabled so that the level changes only where the test sets it.
  GameRun run;
  run.loadJson(R"({"name": "cracks", "objects": [
    {"name": "Main Camera", "components": [{"behaviour": "shakeDegreeUI", "enabled": false}]},
    {"name": "crack", "components": [{"type": "animator", "params": {"faultTime": 0.0},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}, {"behaviour": "fault"}]},
    {"name": "pit", "components": [{"type": "animator", "params": {"holeTime": 0.0},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}, {"behaviour": "hole"}]}]})");
  EXPECT_FLOAT_EQ(run.get<host::Animator>("crack").getFloat("faultTime"), 0.3f);
  auto& meter = run.get<game::shakeDegreeUI>("Main Camera");
  meter.currentLevel = 26;
  run.frames(1);
  // The parameter falls as the shaking grows, from 0.3 at rest to 0.2 at level 26. Keeping the
  // strongest shaking therefore means keeping the lowest value, and the return to level 0 below
  // must not lift it again.
  EXPECT_FLOAT_EQ(run.get<host::Animator>("crack").getFloat("faultTime"), 0.2f);
  EXPECT_FLOAT_EQ(run.get<host::Animator>("pit").getFloat("holeTime"), 0.2f);
  meter.currentLevel = 0;
  run.frames(1);
  EXPECT_FLOAT_EQ(run.get<host::Animator>("crack").getFloat("faultTime"), 0.2f);
  EXPECT_FLOAT_EQ(run.get<host::Animator>("pit").getFloat("holeTime"), 0.2f);
}

// ---- Super shake ----

TEST(SuperShake, PanelChoiceAtExactlyThePrice) {
  // Super shake costs 200 and can be bought with exactly that, so the edge lies between 199 and
  // 200. The volcano and the fault refuse their exact price; the two rules should not be merged
  // without changing these tests.
  for (const auto& [amount, purchasePanel] : {std::pair{199.0f, false}, std::pair{200.0f, true}}) {
    SCOPED_TRACE(amount);
    Rig rig(amount);
    rig.send("Button_wave", "isOpenMenu");
    EXPECT_EQ(rig.param("Menu02", "Sshake_open"), purchasePanel);
    EXPECT_EQ(rig.param("Menu02", "Sshake2_open"), !purchasePanel);
  }
}

// The count lives in the store and each quake is played in a new life on the same directory, as
// when the scene is loaded again. A purchase gives 2, a quake shaken by hand uses one, and an
// automatic quake uses none.
TEST(SuperShake, LastsTwoHandShakenQuakesAndNoAutomaticOnes) {
  const std::string data = testing_support::freshDataDir("super-shake");
  const auto life = [&](const std::function<void(Rig&)>& play) {
    Rig rig(1000, {}, {.dataDir = data});
    // Taken before play runs, so each life reports what the life before it left behind. The text
    // is copied, as play may change the widget.
    const std::pair<std::string, bool> shown{rig.text("WcountText"), rig.interactable("Button_wave")};
    play(rig);
    return shown;
  };
  // Both kinds of quake end through the same message to CountDown, and only autoEQing, set
  // beforehand, tells them apart.
  const auto handQuake = [](Rig& rig) { rig.send("CountDown", "stopShake"); };
  const auto automaticQuake = [](Rig& rig) {
    rig.automatic().autoEQing = true;
    rig.send("CountDown", "stopShake");
  };
  using Shown = std::pair<std::string, bool>;
  // These lines depend on their order, since each one plays a life on the store left by the last:
  // buy, see 2 and shake by hand, see 1 and quake automatically, still see 1 and shake by hand,
  // then see 0 with the button open again.
  EXPECT_EQ(life([](Rig& rig) { rig.send("Button_wave", "useWave"); }), Shown("0", true));
  EXPECT_EQ(life(handQuake), Shown("2", false));
  EXPECT_EQ(life(automaticQuake), Shown("1", false));
  EXPECT_EQ(life(handQuake), Shown("1", false));
  EXPECT_EQ(life([](Rig&) {}), Shown("0", true));
}

// A count below zero is raised to 0 in the field, in the text and in the store, and the button is
// open for a new purchase. The log still holds the raw -3, so the count is logged before it is
// corrected.
TEST(SuperShake, StoredNegativeCountIsShownAndStoredAsZero) {
  Rig rig(0, {{"WcountP", -3}});
  EXPECT_EQ(rig.waveButton().waveCount, 0);
  EXPECT_EQ(rig.text("WcountText"), "0");
  EXPECT_EQ(rig.run.engine->store->getInt("WcountP", -1), 0);
  EXPECT_TRUE(rig.interactable("Button_wave"));
  const auto& log = rig.run.engine->log.lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "waveCount= -3"), log.end());
}

// ---- paying twice ----

// The pay controls used to take the price with no test of their own, so a second press, or a second
// open panel, drove the energy below zero. Each now pays only while its panel's test still holds and
// its power is not already bought.
TEST(Purchases, SecondPressOfAPayControlTakesNothing) {
  struct Case {
    const char* button;
    const char* pay;
    float expected;
  };
  // From 1100 the prices leave 600, 800 and 900. Each remainder would still pass that panel's own
  // energy test, so what refuses the second press here is that the power is already bought, not a
  // lack of energy.
  for (const Case c : {Case{"Button_Vocano", "showVolcano", 600}, Case{"Button_fault", "showFault", 800},
                       Case{"Button_wave", "useWave", 900}}) {
    SCOPED_TRACE(c.pay);
    Rig rig(1100);
    // Both presses arrive with no frame between them, so the pay method itself has to notice the
    // first one. A check made only in a behaviour's step would come too late.
    rig.run.send(c.button, c.pay);
    rig.run.send(c.button, c.pay);
    rig.run.frames(1);
    EXPECT_FLOAT_EQ(rig.energy().energyF, c.expected);
  }
}

TEST(Purchases, APanelLeftOpenPaysOnlyWhileItsOwnTestStillHolds) {
  struct Case {
    const char* firstPay;
    const char* secondButton;
    const char* secondPay;
    float energy, expected;
  };
  // Volcano first: 700 - 500 = 200, which is too little for the fault but exactly enough for Super
  // shake, leaving 0. Starting from 699 leaves 199, one short, so Super shake is refused. Super
  // shake first: 700 - 200 = 500, and the volcano needs more than 500, so it is refused too.
  for (const Case c : {Case{"showVolcano", "Button_fault", "showFault", 700, 200},
                       Case{"showVolcano", "Button_wave", "useWave", 700, 0},
                       Case{"showVolcano", "Button_wave", "useWave", 699, 199},
                       Case{"useWave", "Button_Vocano", "showVolcano", 700, 500}}) {
    SCOPED_TRACE(testing::Message() << c.firstPay << " " << c.secondPay << " " << c.energy);
    Rig rig(c.energy);
    const char* first = std::string(c.firstPay) == "showVolcano" ? "Button_Vocano" : "Button_wave";
    rig.send(first, c.firstPay);
    rig.send(c.secondButton, c.secondPay);
    EXPECT_FLOAT_EQ(rig.energy().energyF, c.expected);
    EXPECT_GE(rig.energy().energyF, 0);
  }
}

// 2000 would cover all three prices together, 500 + 300 + 200, so only the restored counts can
// refuse the sale. waveCount must also stay at 1, as a refused press may not top it up to 2.
TEST(Purchases, RestoredPowersAreNotSoldAgain) {
  Rig rig(2000, {{"VcountP", 1}, {"FcountP", 1}, {"WcountP", 1}});
  rig.send("Button_Vocano", "showVolcano");
  rig.send("Button_fault", "showFault");
  rig.send("Button_wave", "useWave");
  EXPECT_FLOAT_EQ(rig.energy().energyF, 2000);
  EXPECT_EQ(rig.waveButton().waveCount, 1);
}

// ---- whole flows on "scene-main" ----

// The main scene with plenty of energy, settled for a moment.
struct MainScene {
  // energySave is set to 5000 on every construction, also over a directory that has been used
  // before. A test that checks the energy after a restart must load "scene-main" through a plain
  // GameRun.
  explicit MainScene(const GameRunOptions& options = {}) : run(options) {
    run.engine->store->setFloat("energySave", 5000);
    run.load("scene-main");
    run.frames(10);
  }
  // Presses a widget and lets its panel run its opening.
  void press(const std::string& path) {
    run.click(path);
    run.frames(12);
  }
  // worldToScreen gives y from the bottom of the screen and tap takes it from the top, so y is
  // turned over with the screen height. The two frames afterwards let the press and its release
  // both be handled.
  void tapWorld(host::Vec2 at) {
    const host::Vec2 s = run.engine->worldToScreen(at);
    run.tap(s.x, static_cast<float>(run.engine->screenHeight()) - s.y);
    run.frames(2);
  }
  game::shakeDegreeUI& meter() { return run.get<game::shakeDegreeUI>("Main Camera"); }
  game::UI& panel() { return run.get<game::UI>("Main Camera"); }
  game::energy& energy() { return run.get<game::energy>("energy"); }

  GameRun run;
};

TEST(DisasterFlow, AnAutomaticQuakeBoughtInTheMenuRampsUpAndStopsAtItsMagnitude) {
  MainScene game;
  game.press("Button_auto");
  EXPECT_EQ(game.panel().menuOpen, 1);
  // These come on top of the 12 frames in press, so that the menu's second price check has gone by
  // before a choice is made. Choosing sooner is covered by its own test on the rig.
  game.run.frames(30);
  game.press("AutoMenu/Button_magnitude3");
  ASSERT_TRUE(game.run.get<game::magnit_choice>("AutoMenu/Button_magnitude3").selected);
  game.press("AutoMenu/ok/OkButton");
  auto& automatic = game.run.get<game::btn_auto>("Button_auto");
  ASSERT_TRUE(automatic.autoEQing);
  EXPECT_EQ(game.panel().menuOpen, 0);
  EXPECT_FALSE(game.run.get<host::Button>("Button_auto").interactable);
  // Magnitude 3 costs 90 in this scene, so the target is 4910.
  EXPECT_EQ(game.energy().energyTarget, 5000 - 90);

  // The ramp climbs a twentieth of a level a frame until the panel shows magnitude 3.
  int frames = 0;
  // The frame limit keeps a ramp that never reaches its magnitude from looping for ever; the
  // assertion after the loop then reports it. At 0.05 a frame, 600 frames would reach level 30.
  while (!game.meter().stopShake && frames < 600) {
    const float ramp = automatic.autoLevel;
    game.run.frames(1);
    ++frames;
    EXPECT_FLOAT_EQ(automatic.autoLevel, ramp + 0.05f);
    // The meter reads the ramp at its own step, so it may be a frame behind.
    if (!game.meter().stopShake) {
      EXPECT_GE(game.meter().autoLevel, ramp);
      EXPECT_LE(game.meter().autoLevel, automatic.autoLevel);
    }
  }
  ASSERT_TRUE(game.meter().stopShake);
  EXPECT_FLOAT_EQ(game.panel().maxEQ, 3);
  // Only a lower bound, since the price was set as a target that energyF need not have reached by
  // now. It must not fall below 4910.
  EXPECT_GE(game.energy().energyF, 5000 - 90);
  // Stopped, the level falls like after any quake and the magnitude stays.
  const float stoppedAt = game.meter().currentLevel;
  game.run.frames(90);
  EXPECT_LT(game.meter().currentLevel, stoppedAt);
  EXPECT_FLOAT_EQ(game.panel().maxEQ, 3);
}

TEST(DisasterFlow, ABoughtVolcanoRisesAndEruptsAfterADozenTaps) {
  MainScene game;
  game.press("Button_Vocano");
  game.press("Valcano/Button_pay");
  EXPECT_FLOAT_EQ(game.energy().energyF, 4500);
  EXPECT_EQ(game.run.get<host::Text>("VcountText").text, "1");
  EXPECT_FALSE(game.run.get<game::btn_volcano>("Button_Vocano").volcanoMenuOpen);
  // The cone has to finish rising before it is tapped; until the "up" state its collider may not
  // be where the taps are aimed.
  game.run.frames(90);
  EXPECT_EQ(game.run.get<host::Animator>("volcan").currentState(0), "up");

  // Taps high on the cone, above the roofs: the first ones start the quake, later ones throw rocks.
  const host::Vec2 crater = game.run.find("volcan").position().xy() + host::Vec2{0.35f, 4.6f};
  int taps = 0;
  while (!game.run.get<game::volcan>("volcan").volcano_expo && taps < 20) {
    game.tapWorld(crater);
    ++taps;
  }
  // The rig pins the eruption to the twelfth release. On the full scene the taps pass through
  // screen points and the running behaviours, so two either way are allowed.
  EXPECT_GE(taps, 10);
  EXPECT_LE(taps, 14);
  EXPECT_TRUE(game.run.get<host::Animator>("volcan-smoke").getBool("explo"));
  EXPECT_TRUE(game.run.find("volcan").findChild("Particle rock").activeSelf());
  // Above 10, where the rig sees exactly 10, because the meter is running here and the taps
  // themselves also add to the level.
  EXPECT_GT(game.meter().currentLevel, 10);
  int impacts = 0;
  for (const auto& call : game.run.audio.calls()) impacts += call.clip == "impact";
  EXPECT_GT(impacts, 0);
}

TEST(DisasterFlow, TheHarbourWaveRisesWithTheMagnitudeAndReleasesTheRepairLast) {
  struct Case {
    float magnitude, height;
    bool bigBoat;
  };
  // The height follows the magnitude: 8 keeps the calm -0.6, 9 lifts the wave to 0.1 and 10 to
  // 0.6. Only 10 brings the big boat.
  for (const Case c : {Case{8, -0.6f, false}, Case{9, 0.1f, false}, Case{10, 0.6f, true}}) {
    SCOPED_TRACE(c.magnitude);
    MainScene game;
    // Setting the stop and the magnitude by hand stands in for a whole quake. Both are set before
    // any frame runs, so the wave sees the final magnitude in the same step in which it sees the
    // stop.
    game.meter().stopShake = true;
    game.panel().maxEQ = c.magnitude;
    game.run.frames(2);
    EXPECT_FLOAT_EQ(game.run.find("/tasumi").position().y, c.height);
    EXPECT_EQ(game.run.get<host::Animator>("wave_base-01").currentState(0), "wave");
    // After these 182 frames the boat has been decided but the repair must still be waiting; 30
    // more must release it. Together the two checks fix the order, with the release last.
    game.run.frames(180);
    EXPECT_FALSE(game.run.get<host::Animator>("Button fix").getBool("isWait4fix"));
    EXPECT_EQ(game.run.find("wave_base-01").findChild("Big_Boat").activeSelf(), c.bigBoat);
    game.run.frames(30);
    EXPECT_TRUE(game.run.get<host::Animator>("Button fix").getBool("isWait4fix"));
    EXPECT_FALSE(game.run.get<host::Animator>("wave_base-01").enabled);
  }
}

TEST(DisasterFlow, BoughtPowersSurviveARestart) {
  const std::string data = testing_support::freshDataDir("powers-restart");
  {
    MainScene game({.dataDir = data});
    game.press("Button_Vocano");
    game.press("Valcano/Button_pay");
    game.press("Button_wave");
    game.press("Super Shake/Button_pay");
    // 5000 less 500 for the volcano and 200 for Super shake. The second life must read the same
    // 4300, so neither power is paid for twice.
    EXPECT_FLOAT_EQ(game.energy().energyF, 4300);
  }
  GameRun again({.dataDir = data});
  again.load("scene-main");
  // Long enough for the restored volcano to rise to its "up" state, which happens again in each
  // life.
  again.frames(90);
  EXPECT_EQ(again.get<host::Animator>("volcan").currentState(0), "up");
  EXPECT_FALSE(again.get<host::Button>("Button_Vocano").interactable);
  EXPECT_EQ(again.get<host::Text>("VcountText").text, "1");
  EXPECT_FALSE(again.get<host::Button>("Button_wave").interactable);
  EXPECT_EQ(again.get<host::Text>("WcountText").text, "2");
  EXPECT_FLOAT_EQ(again.get<game::energy>("energy").energyF, 4300);
}

TEST(DisasterFlow, ABoughtFaultOpensTheCracksAndStrengthensTaps) {
  MainScene game;
  game.press("Button_fault");
  game.press("fault/Button_pay");
  ASSERT_TRUE(game.run.get<game::btn_fault>("Button_fault").faultOn);
  EXPECT_FLOAT_EQ(game.energy().energyF, 4700);
  for (const char* crack : {"cracks_L2", "cracks_M", "cracks_R2"})
    EXPECT_TRUE(game.run.get<host::SpriteRenderer>(crack).enabled) << crack;
  EXPECT_FALSE(game.run.get<host::Collider2D>("CarsA").isEnabled());
  EXPECT_FALSE(game.run.get<host::Collider2D>("CarsB").isEnabled());
  // Read just before a single tap, which must add 0.73, the gain with the fault open, and not the
  // plain 0.58.
  const float before = game.meter().currentLevel;
  game.run.tap();
  game.run.frames(1);
  EXPECT_NEAR(game.meter().currentLevel - before, 0.73f, 1e-4f);
}

}  // namespace

namespace {

// The store's journal of writes begun (B) and returned as durable (D), as "PHASE KEY" lines with the
// key decoded.
std::vector<std::string> journalLines(const std::string& file) {
  // Reads records of four fields parted by white space; kind and value are read only to reach the
  // next record, so none of the fields may be empty. A key is written as two hex digits for each
  // character, so "56" gives "V". A file that cannot be opened gives an empty list.
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string phase, key, kind, value;
  while (in >> phase >> key >> kind >> value) {
    std::string decoded;
    for (size_t i = 0; i + 1 < key.size(); i += 2)
      decoded += static_cast<char>(std::stoi(key.substr(i, 2), nullptr, 16));
    out.push_back(phase + " " + decoded);
  }
  return out;
}

// A purchase's price and what it buys are durable together: neither write returns as durable before
// both are made, so that no kill between them can leave the price paid and nothing bought.
TEST(Purchases, ThePriceAndWhatItBuysAreStoredInOneTransaction) {
  struct Case {
    const char* button;
    const char* pay;
    const char* key;
  };
  for (const Case c :
       {Case{"Button_Vocano", "showVolcano", "VcountP"}, Case{"Button_fault", "showFault", "FcountP"},
        Case{"Button_wave", "useWave", "WcountP"}}) {
    SCOPED_TRACE(c.pay);
    const std::string journal = testing_support::freshDataDir("purchase") + "/journal.txt";
    // Must be set before the Rig is built, because the store takes it up when it opens. It is
    // cleared straight afterwards so that later runs in this process keep no journal, while this
    // store goes on writing to its own.
    setenv("TREMOR_STORE_JOURNAL", journal.c_str(), 1);
    Rig rig(1100);
    unsetenv("TREMOR_STORE_JOURNAL");
    // Building the Rig already writes energySave and whatever the behaviours store on loading.
    // Those records are counted here and dropped below, so that only the purchase's own are
    // compared.
    const size_t before = journalLines(journal).size();
    rig.send(c.button, c.pay);
    const std::vector<std::string> all = journalLines(journal);
    const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
    // Gives the position of the first matching record, or lines.size() when there is none. The
    // assertions below rule that out for the D records, and a missing B record then fails its
    // comparison because it sorts after them.
    const auto at = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const std::string key = c.key;
    ASSERT_LT(static_cast<size_t>(at("D energySave")), lines.size());
    ASSERT_LT(static_cast<size_t>(at("D " + key)), lines.size());
    // Both writes must begin before either is durable. B energySave, B VcountP, D energySave, D
    // VcountP passes. With B energySave, D energySave, B VcountP, D VcountP the count begins at 2,
    // after the price became durable at 1, and the check fails.
    EXPECT_LT(at("B " + key), at("D energySave"));
    EXPECT_LT(at("B energySave"), at("D " + key));
    EXPECT_FLOAT_EQ(rig.run.engine->store->getFloat("energySave"), rig.energy().energyF);
  }
}

}  // namespace
