// The economy: the energy drain and the time-away reward, the gold and the repair bill, the
// clocks, the quake report and the leaderboard, the seismogram, and the scene's economy wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "game/disasters/btn_auto.h"
#include "game/economy/btn_add_gold.h"
#include "game/economy/btn_leader_b.h"
#include "game/economy/clock_text.h"
#include "game/economy/energy.h"
#include "game/economy/gold.h"
#include "game/economy/leader_board_manager.h"
#include "game/economy/menu02.h"
#include "game/economy/seismogram.h"
#include "game/economy/user_data.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/format.h"
#include "host/widgets.h"
#include "services/game_services.h"
#include "services/leaderboard_screen.h"
#include "tests/support/game_run.h"

namespace {

using nlohmann::json;
using std::chrono::hours;
using std::chrono::minutes;
using testing_support::GameRun;
using testing_support::GameRunOptions;

// ---- a small scene holding what the economy's behaviours reach ----

json textObject(const std::string& name, const std::string& value = "") {
  // A caller that leaves the value empty gets a label that must be filled by the behaviour under
  // test. The explicit json::array keeps the single component a list, whatever the brace rules
  // would make of it.
  return {{"name", name}, {"components", json::array({{{"type", "text"}, {"text", value}}})}};
}

// Every parameter starts false and there are no layers, so nothing is animated: the animator
// serves only as a set of flags that behaviours raise and boolOf reads. The components passed in
// come before the animator in the list.
json animatorObject(const std::string& name, const std::vector<std::string>& params,
                    json components = json::array()) {
  json p = json::object();
  // The loop variable hides the object's name inside the loop only; the return below uses the
  // function's own parameter again.
  for (const auto& name : params) p[name] = false;
  components.push_back({{"type", "animator"}, {"params", p}, {"layers", json::array()}});
  return {{"name", name}, {"components", components}};
}

// The fields key is left out when there is nothing to set. Passing enabled as false puts the
// component in the scene switched off, which still lets a test find it and write its members.
json behaviourOf(const std::string& cls, json fields = json::object(), bool enabled = true) {
  json b = {{"behaviour", cls}, {"enabled", enabled}};
  if (!fields.empty()) b["fields"] = fields;
  return b;
}

// The members are the knobs a test turns before calling dump(). A plain run starts with 100 energy
// and 1000 gold, and the objects in extra are placed last.
struct EconomyScene {
  float energyF = 100;
  int goldInt = 1000;
  bool withUserData = true;
  json extra = json::array();

  // Energy and gold are placed ahead of the camera that carries userData, because time away is
  // paid into them. The main scene tests hold the shipped scene to the same order. The field
  // values, such as bill or lack, are names of the text objects added further down, so both sides
  // must be renamed together.
  std::string dump() const {
    json top = {
        {"name", "Canvas-top"},
        {"children",
         {{{"name", "energy"},
           {"components", {{{"type", "text"}, {"text", ""}}, behaviourOf("energy", {{"energyF", energyF}})}}},
          {{"name", "gold"},
           {"components",
            {{{"type", "text"}, {"text", ""}},
             behaviourOf("gold", {{"goldInt", goldInt},
                                  {"repairGoldText", "bill"},
                                  {"repairGoldText2", "bill2"},
                                  {"lackGoldText", "lack"}})}}},
          animatorObject("Menu02", {"dailyE_open", "dailyG_open", "EQreport_open"},
                         json::array({behaviourOf("menu02")})),
          animatorObject("Menu03", {"NoEnergy_open", "addEnergy_open", "addEnergy ok_open", "addGold_open",
                                    "addGold ok_open", "hideMenu", "leaderBoard_open"})}}};
    // The shaking meter and the UI start disabled, and the tests write currentLevel, maxEQ and
    // menuOpen by hand.
    json camera = {
        {"name", "Main Camera"},
        {"components",
         {behaviourOf("shakeDegreeUI", json::object(), false), behaviourOf("UI", json::object(), false)}}};
    // Without userData there is no clock reading and no reward on load, so a test about energy or
    // gold alone sees just the amounts it set.
    if (withUserData)
      camera["components"].push_back(
          behaviourOf("userData", {{"day", "day"}, {"hour", "hour"}, {"addEnergy", "addEnergyText"}}));
    json objects = {top, camera};
    for (const char* t : {"Box_energy_text", "Box_money_text", "bill", "bill2", "lack", "cumulative_time",
                          "oldtime", "day", "hour", "addEnergyText"})
      objects.push_back(textObject(t));
    objects.push_back(animatorObject("wait4shake", {"isWait4Shake"}));
    objects.push_back(animatorObject("volcan", {"volcan_disable"}));
    // The button's behaviour is present but disabled. Its autoEQing flag can still be set by hand,
    // which is how the automatic drain is tested without running a whole automatic quake.
    objects.push_back(
        {{"name", "Button_auto"}, {"components", {behaviourOf("btn_auto", json::object(), false)}}});
    for (const auto& o : extra) objects.push_back(o);
    return json{{"name", "economy-test"}, {"objects", objects}}.dump();
  }
};

// A fixed local moment for runs that read the wall clock.
game::ClockTime at(const char* text) {
  // The optional is dereferenced unchecked, so the text must be in the stored form and in range.
  // Use this for literals in the tests and call parseClockText directly for anything that may be
  // refused.
  return *game::parseClockText(text);
}
const game::ClockTime kNoon = at("2026-03-14 12:00:00");

// This helper and the next two look the component up on each call. Loading a scene replaces its
// objects, so a reference kept from before a load must not be used after it.
game::shakeDegreeUI& meter(GameRun& run) {
  return run.get<game::shakeDegreeUI>("Main Camera");
}
game::energy& energyOf(GameRun& run) {
  return run.get<game::energy>("/Canvas-top/energy");
}
game::gold& goldOf(GameRun& run) {
  return run.get<game::gold>("/Canvas-top/gold");
}
std::string textOf(GameRun& run, const std::string& path) {
  return run.find(path).get<host::Text>().text;
}
bool boolOf(GameRun& run, const std::string& path, const std::string& param) {
  return run.find(path).get<host::Animator>().getBool(param);
}
// The whole line must match, trailing spaces included; a part of a line is not found.
bool logged(GameRun& run, const std::string& line) {
  const auto& lines = run.engine->log.lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- energy ----

TEST(Energy, TheDrainAtItsEdges) {
  // By hand, a level above 3 costs a hundredth of itself each frame. From 0.05 at level 4 the
  // energy goes to 0.01, then -0.03, then -0.07. The small negative value is tolerated for a
  // frame, and only the third step sets noEnergy and puts the amount back to 0. The shown number
  // is cut, not rounded: 99.965 reads as 99.
  struct Case {
    const char* what;
    float start, level;
    int frames;
    float left;
    int shown;
    bool runOut;
  } cases[] = {
      {"a level of exactly 3 drains nothing", 100, 3, 1, 100, 100, false},
      {"3.5 drains 0.035 a frame", 100, 3.5f, 1, 99.965f, 99, false},
      {"0.03 at level 10 leaves -0.07, below -0.04", 0.03f, 10, 1, 0, 0, true},
      {"0.05 at level 4 is -0.03 after two frames, not yet out", 0.05f, 4, 2, -0.03f, 0, false},
      {"and runs out in the third", 0.05f, 4, 3, 0, 0, true},
  };
  for (const Case& c : cases) {
    GameRun run;
    EconomyScene s;
    s.energyF = c.start;
    run.loadJson(s.dump());
    run.frames(1);
    // The amount is written again after the first frame, so that only the counted frames below can
    // have drained it.
    energyOf(run).energyF = c.start;
    for (int i = 0; i < c.frames; ++i) {
      // The level is set anew for each frame, since the energy behaviour may itself force it to 0.
      meter(run).currentLevel = c.level;
      run.frames(1);
    }
    const game::energy& e = energyOf(run);
    EXPECT_NEAR(e.energyF, c.left, 1e-5) << c.what;
    EXPECT_EQ(e.energyInt, c.shown) << c.what;
    EXPECT_EQ(e.noEnergy, c.runOut) << c.what;
    EXPECT_EQ(boolOf(run, "Menu03", "NoEnergy_open"), c.runOut) << c.what;
    EXPECT_EQ(textOf(run, "Box_energy_text"), host::formatNumber(c.shown)) << c.what;
    EXPECT_EQ(textOf(run, "/Canvas-top/energy"), " Energy: " + host::formatNumber(c.shown)) << c.what;
    if (c.runOut) {
      EXPECT_EQ(meter(run).currentLevel, 0) << c.what << ": out of energy holds the level at 0";
    }
  }
}

// An automatic quake pays its price down to energyTarget. At level 10 a frame costs 1.1, against
// 0.1 when shaking by hand.
TEST(Energy, AnAutomaticQuakeDrainsToItsTargetAndHoldsThere) {
  GameRun run;
  EconomyScene s;
  s.energyF = 1500;
  run.loadJson(s.dump());
  run.frames(1);
  energyOf(run).energyTarget = 1000;
  run.get<game::btn_auto>("Button_auto").autoEQing = true;
  meter(run).currentLevel = 10;
  run.frames(1);
  EXPECT_NEAR(energyOf(run).energyF, 1498.9f, 1e-3);
  // The remaining 498.9 takes about 454 frames at 1.1 each. The rest of the 600 run with the level
  // still at 10, and prove that the energy stops at exactly 1000.
  for (int i = 0; i < 600; ++i) {
    meter(run).currentLevel = 10;
    run.frames(1);
  }
  EXPECT_EQ(energyOf(run).energyF, 1000);
  EXPECT_EQ(energyOf(run).energyInt, 1000);
  EXPECT_FALSE(energyOf(run).noEnergy);
  meter(run).currentLevel = 3;
  // The amount is put back above the target while autoEQing is still set, so only the level of 3
  // can be what stops the drain.
  energyOf(run).energyF = 1200;
  run.frames(1);
  EXPECT_EQ(energyOf(run).energyF, 1200) << "at level 3 or below the rest of the price is not taken";
}

// getDailyE adds the reward to energyInt alone, and saveDailyE turns that whole number into the
// real amount. With 1200.5 the steps are 1200 + 160 = 1360, then 1360 + 1 = 1361. The former
// fraction is lost and the extra 1 is part of the commit.
TEST(Energy, TimeAwayEnergyIsATwoStepCommit) {
  GameRun run;
  EconomyScene s;
  s.energyF = 1200.5f;
  s.withUserData = false;
  run.loadJson(s.dump());
  run.frames(1);
  // Saving first puts a known value in the store, so the check after getDailyE can tell an
  // untouched store from an empty one.
  run.send("energy", "saveEnergy");
  run.frames(1);
  ASSERT_EQ(run.engine->store->getFloat("energySave"), 1200.5f);

  // The effect of a message sent this way is checked at once, without a frame between. That
  // matters here, because a frame with draining would recompute energyInt.
  host::sendMessageTo(run.find("energy"), "getDailyE", 160);
  EXPECT_EQ(energyOf(run).energyInt, 1360);
  EXPECT_EQ(textOf(run, "Box_energy_text"), "1200") << "no text changes";
  EXPECT_EQ(textOf(run, "/Canvas-top/energy"), " Energy: 1200");
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 1200.5f) << "nothing is stored";

  host::sendMessageTo(run.find("energy"), "saveDailyE", std::nullopt);
  EXPECT_EQ(energyOf(run).energyF, 1361);
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 1361);
  EXPECT_EQ(textOf(run, "Box_energy_text"), "1361");
  EXPECT_EQ(textOf(run, "/Canvas-top/energy"), " Energy: 1361");
}

// The waiting reward lives only in energyInt, which a draining frame recomputes from energyF. Here
// 500 + 160 waits as 660, the drain leaves 499.9 and energyInt becomes 499.
TEST(Energy, ARefreshBetweenTheTwoStepsDropsTheWaitingAmount) {
  GameRun run;
  EconomyScene s;
  s.energyF = 500;
  s.withUserData = false;
  run.loadJson(s.dump());
  run.frames(1);
  host::sendMessageTo(run.find("energy"), "getDailyE", 160);
  meter(run).currentLevel = 10;
  run.frames(1);
  EXPECT_EQ(energyOf(run).energyInt, 499);
  host::sendMessageTo(run.find("energy"), "saveDailyE", std::nullopt);
  // This 500 is 499 + 1 from the commit and not the starting amount left alone. Had the reward
  // survived, the result would be near 661.
  EXPECT_EQ(energyOf(run).energyF, 500);
}

// On load the whole number and the text are taken from the stored value, while energyF is held at
// 0. -12.5 is cut towards zero and gives -12, where rounding down would give -13. No frame is run,
// so this is the state straight after loading.
TEST(Energy, AStoredNegativeAmountShowsAsStoredAndIsZeroInMemory) {
  GameRun run;
  run.engine->store->setFloat("energySave", -12.5f);
  EconomyScene s;
  s.withUserData = false;
  run.loadJson(s.dump());
  EXPECT_EQ(energyOf(run).energyF, 0);
  EXPECT_EQ(energyOf(run).energyInt, -12);
  EXPECT_EQ(textOf(run, "Box_energy_text"), "-12");
}

// The hold on the shaking is noEnergy itself, not the open panel. Closing the panel therefore
// leaves the player held, and only new energy releases the meter.
TEST(Energy, AVideoClearsTheOutOfEnergyHoldAndClosingThePanelDoesNot) {
  GameRun run;
  EconomyScene s;
  s.energyF = 0.01f;
  s.withUserData = false;
  s.extra = json::array(
      {{{"name", "Button_addEnergy"}, {"components", {{{"type", "button"}}, behaviourOf("btn_addEnergy")}}}});
  run.loadJson(s.dump());
  run.frames(1);
  meter(run).currentLevel = 10;
  run.frames(1);
  ASSERT_TRUE(energyOf(run).noEnergy);
  run.send("Button_addEnergy", "closeNoE_Menu");
  // Level 1 is too low to drain anything, so the 0 checked below can come only from the hold. The
  // same level is used again at the end to show that it is left alone once the hold is gone.
  meter(run).currentLevel = 1;
  run.frames(1);
  EXPECT_TRUE(energyOf(run).noEnergy);
  EXPECT_EQ(meter(run).currentLevel, 0);
  run.send("Button_addEnergy", "openAdEnergy");
  run.frames(1);
  EXPECT_FALSE(energyOf(run).noEnergy);
  // The energy was 0 after running out, so the video brings it to 2000, and the same amount is
  // already in the store.
  EXPECT_EQ(energyOf(run).energyF, 2000);
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 2000);
  meter(run).currentLevel = 1;
  run.frames(1);
  EXPECT_EQ(meter(run).currentLevel, 1);
}

// ---- gold and the repair bill ----

TEST(Gold, TheBillTheShortfallAndThePayment) {
  GameRun run;
  EconomyScene s;
  s.goldInt = 2000;
  s.withUserData = false;
  run.loadJson(s.dump());
  run.frames(1);
  run.get<game::UI>("Main Camera").maxEQ = 7;
  host::sendMessageTo(run.find("gold"), "repairCost", std::nullopt);
  EXPECT_EQ(goldOf(run).repairGold, 2450);
  EXPECT_EQ(textOf(run, "bill"), "2450");
  EXPECT_EQ(textOf(run, "bill2"), "2450");
  EXPECT_EQ(goldOf(run).lackGold, 450);
  EXPECT_EQ(textOf(run, "lack"), "450");
  EXPECT_EQ(run.engine->store->getInt("repairCostP"), 2450);

  host::sendMessageTo(run.find("gold"), "getAdGold", std::nullopt);
  EXPECT_EQ(goldOf(run).goldInt, 17000);
  EXPECT_EQ(goldOf(run).lackGold, 0);
  EXPECT_EQ(textOf(run, "lack"), "0");
  EXPECT_EQ(textOf(run, "Box_money_text"), "17000");

  // The log is emptied so that the line looked for below must come from the payment.
  run.engine->log.clear();
  host::sendMessageTo(run.find("gold"), "payFixBill", std::nullopt);
  EXPECT_EQ(run.engine->store->getInt("goldSave"), 14550);
  EXPECT_EQ(run.engine->store->getInt("repairCostP"), 0);
  EXPECT_EQ(goldOf(run).lackGold, 0);
  EXPECT_EQ(textOf(run, "/Canvas-top/gold"), " Gold: 14550");
  EXPECT_TRUE(logged(run, "RPPPPG = 0 "));
}

// maxEQ is never set, so the bill must come out as 0. With no gold at all, even a bill of 1 would
// show up in lackGold.
TEST(Gold, AQuakeStoppedBeforeAnyMagnitudeBillsNothing) {
  GameRun run;
  EconomyScene s;
  s.goldInt = 0;
  s.withUserData = false;
  run.loadJson(s.dump());
  host::sendMessageTo(run.find("gold"), "repairCost", std::nullopt);
  EXPECT_EQ(goldOf(run).repairGold, 0);
  EXPECT_EQ(goldOf(run).lackGold, 0);
}

TEST(Gold, AStoredNegativeAmountIsCorrectedAndStoredAndAnOldBillIsDropped) {
  GameRun run;
  // Stored values have to be set before loadJson, because gold reads them while the scene loads.
  run.engine->store->setInt("goldSave", -5);
  run.engine->store->setInt("repairCostP", 1400);
  EconomyScene s;
  s.withUserData = false;
  run.loadJson(s.dump());
  EXPECT_EQ(goldOf(run).goldInt, 0);
  // The default of 99 separates a stored 0 from a missing key: had the key been erased instead of
  // corrected, this would read 99.
  EXPECT_EQ(run.engine->store->getInt("goldSave", 99), 0);
  EXPECT_EQ(run.engine->store->getInt("repairCostP", 99), 0);
  EXPECT_EQ(textOf(run, "Box_money_text"), "0");
  EXPECT_EQ(textOf(run, "/Canvas-top/gold"), " Gold: 0");
}

// Unlike energy, daily gold goes straight into goldInt, and banking stores that number without
// adding 1. Until then the label still shows 800 and the store has no goldSave key, so leaving the
// game before collecting banks nothing.
TEST(Gold, DailyGoldIsStoredOnlyWhenBanked) {
  GameRun run;
  EconomyScene s;
  s.goldInt = 800;
  s.withUserData = false;
  run.loadJson(s.dump());
  host::sendMessageTo(run.find("gold"), "getDailyG", 5000);
  EXPECT_EQ(goldOf(run).goldInt, 5800);
  EXPECT_EQ(textOf(run, "Box_money_text"), "800");
  EXPECT_FALSE(run.engine->store->hasKey("goldSave"));
  host::sendMessageTo(run.find("gold"), "saveDailyG", std::nullopt);
  EXPECT_EQ(run.engine->store->getInt("goldSave"), 5800);
  EXPECT_EQ(textOf(run, "Box_money_text"), "5800");
}

// The prompt to shake is the isWait4Shake flag. Closing the panel sets it again unless isFixing
// says that a repair is under way, since shaking must not be invited in the middle of one.
TEST(Gold, ClosingTheAddGoldPanelBringsThePromptBackOnlyWithoutAPendingRepair) {
  for (const bool fixing : {false, true}) {
    EconomyScene s;
    s.withUserData = false;
    // The ad button starts hidden and locked, so the last checks pass only if the panel's own code
    // brought it back and put the loading text away.
    s.extra = json::array(
        {{{"name", "Button_addGold"}, {"components", {{{"type", "button"}}, behaviourOf("btn_addGold")}}},
         {{"name", "Button sound"}},
         {{"name", "adGold_btn"},
          {"components",
           {{{"type", "image"}, {"enabled", false}}, {{"type", "button"}, {"interactable", false}}}}},
         textObject("text_loading", "Loading")});
    GameRun run;
    run.loadJson(s.dump());
    run.frames(1);
    // isFixing is set before the panel opens and stays put through the closing, which reads it to
    // decide about the prompt.
    meter(run).isFixing = fixing;
    run.send("Button_addGold", "isOpenMenu");
    run.frames(1);
    ASSERT_TRUE(boolOf(run, "Menu03", "addGold_open"));
    ASSERT_FALSE(boolOf(run, "wait4shake", "isWait4Shake"));
    run.send("Button_addGold", "closeGoldMenu");
    run.frames(1);
    EXPECT_FALSE(boolOf(run, "Menu03", "addGold_open"));
    EXPECT_FALSE(run.get<game::btn_addGold>("Button_addGold").addGoldMenuOpen);
    EXPECT_EQ(boolOf(run, "wait4shake", "isWait4Shake"), !fixing) << fixing;
    EXPECT_TRUE(run.find("adGold_btn").get<host::Image>().enabled);
    EXPECT_TRUE(run.find("adGold_btn").get<host::Button>().interactable);
    EXPECT_FALSE(run.find("text_loading").get<host::Text>().enabled);
  }
}

// ---- the clocks ----

TEST(Clock, TheStoredFormIsFixedAndReadsBack) {
  const game::ClockTime t = at("2026-11-02 07:05:09");
  EXPECT_EQ(game::clockText(t), "2026-11-02 07:05:09");
  EXPECT_EQ(game::parseClockText(game::clockText(kNoon)), kNoon);
  // Each text breaks a different rule: nothing at all, another order of the date, a 12-hour clock,
  // a day that does not exist, one trailing space, a T between the parts, a minute of 61, and
  // years outside the range. Both 1969-12-31 23:59:59 and 2200-01-01 00:00:00 are already outside.
  for (const char* bad : {"", "14/03/2026 12:00:00", "3/14/2026 12:00:00 PM", "2026-02-31 10:00:00",
                          "2026-03-14 12:00:00 ", "2026-03-14T12:00:00", "2026-03-14 12:61:00",
                          "3000-01-01 00:00:00", "1969-12-31 23:59:59", "2200-01-01 00:00:00"})
    EXPECT_FALSE(game::parseClockText(bad)) << bad;
  // Answers of texts read a moment ago stay right when they are read again, among others.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(game::parseClockText(game::clockText(kNoon)), kNoon);
    EXPECT_FALSE(game::parseClockText("2026-02-31 10:00:00"));
    // At i = 0 this is the text just read; at 1 and 2 it is a new one an hour later. Good, bad and
    // new texts are thus mixed in each round.
    EXPECT_EQ(game::parseClockText(game::clockText(kNoon + std::chrono::hours(i))),
              kNoon + std::chrono::hours(i));
  }
}

// Days and hours are cut towards zero, and the hours are what is left after the days: 26 h 30 min
// is 1 day and 2 hours. For -1 h 30 min the answer is 0 and -1, not -2. In the text form the days
// and their dot appear only when there are some, and a fraction of a second is written with seven
// digits.
TEST(Clock, SpansInDaysAndHoursAndTheirTextForm) {
  EXPECT_EQ(game::daysAndHours(hours(26) + minutes(30)).days, 1);
  EXPECT_EQ(game::daysAndHours(hours(26) + minutes(30)).hours, 2);
  EXPECT_EQ(game::daysAndHours(-(hours(1) + minutes(30))).days, 0);
  EXPECT_EQ(game::daysAndHours(-(hours(1) + minutes(30))).hours, -1);
  EXPECT_EQ(game::spanText(hours(26) + minutes(3) + std::chrono::seconds(4)), "1.02:03:04");
  EXPECT_EQ(game::spanText(std::chrono::seconds(0)), "00:00:00");
  EXPECT_EQ(game::spanText(-std::chrono::milliseconds(5500)), "-00:00:05.5000000");
}

// ---- time away ----

struct AwayRun {
  GameRun run;
  // Both spans are measured back from noon. The gold span defaults to zero, so a test about energy
  // gets no daily gold unless it asks for it.
  explicit AwayRun(game::ClockSpan energyAway, game::ClockSpan goldAway = {}, float energyF = 100,
                   int goldInt = 1000) {
    // The clock and both stored times must be in place before loadJson, because userData works out
    // the rewards while the scene loads.
    run.engine->clock.simulate(kNoon);
    run.engine->store->setString("OldTime", game::clockText(kNoon - energyAway));
    run.engine->store->setString("OldGoldTime", game::clockText(kNoon - goldAway));
    EconomyScene s;
    s.energyF = energyF;
    s.goldInt = goldInt;
    run.loadJson(s.dump());
  }
};

// Each whole hour away is worth 20 energy, up to 2000. 1 h 59 min counts as one hour and gives 20,
// a day gives 24 x 20 = 480, and 5 days would give 2400 but stop at 2000. There is no lower bound:
// a clock set 3 hours ahead gives -60. The panel opens from two whole hours on, though smaller
// amounts are added too.
TEST(TimeAway, EnergyForEachWholeHourUpToTheCap) {
  struct Case {
    const char* what;
    game::ClockSpan away;
    int amount;
    const char* days;
    const char* hours;
    bool panel;
  } cases[] = {
      {"1 h 59 min", hours(1) + minutes(59), 20, "0", "1", false},
      {"2 h", hours(2), 40, "0", "2", true},
      {"1 day", hours(24), 480, "1", "0", true},
      {"5 days, capped", hours(5 * 24), 2000, "5", "0", true},
      {"a clock 3 h ahead", -hours(3), -60, "0", "-3", false},
  };
  for (const Case& c : cases) {
    AwayRun away(c.away);
    GameRun& run = away.run;
    const game::userData& u = run.get<game::userData>("Main Camera");
    EXPECT_EQ(u.addAmount, c.amount) << c.what;
    EXPECT_EQ(textOf(run, "day"), c.days) << c.what;
    EXPECT_EQ(textOf(run, "hour"), c.hours) << c.what;
    // The plus sign is put in front of any amount, the negative one included.
    EXPECT_EQ(textOf(run, "addEnergyText"), "+" + host::formatNumber(c.amount)) << c.what;
    // For the clock that is ahead this means 100 - 60 = 40.
    EXPECT_EQ(energyOf(run).energyInt, 100 + c.amount) << c.what << ": the amount waits in the energy";
    EXPECT_FALSE(run.engine->store->hasKey("energySave")) << c.what << ": nothing is banked yet";
    // A second is 30 frames, so 29 frames stop just short of the delay and three more pass it.
    run.frames(29);
    EXPECT_FALSE(boolOf(run, "Menu02", "dailyE_open")) << c.what << ": the panel opens a second late";
    run.frames(3);
    EXPECT_EQ(boolOf(run, "Menu02", "dailyE_open"), c.panel) << c.what;
    EXPECT_EQ(run.get<game::menu02>("Menu02").dailyEmenuOpen, c.panel) << c.what;
  }
}

// With no stored times, both clocks are started at the present moment, so the span is zero and
// nothing is paid. Without that first write, later runs would have nothing to measure from.
TEST(TimeAway, AFirstRunStartsBothClocksNowAndEarnsNothing) {
  GameRun run;
  run.engine->clock.simulate(kNoon);
  run.loadJson(EconomyScene{}.dump());
  EXPECT_EQ(run.engine->store->getString("OldTime"), "2026-03-14 12:00:00");
  EXPECT_EQ(run.engine->store->getString("OldGoldTime"), "2026-03-14 12:00:00");
  EXPECT_TRUE(run.engine->store->hasKey("repairCostP"));
  EXPECT_EQ(run.engine->store->getInt("repairCostP", 9), 0);
  EXPECT_EQ(run.get<game::userData>("Main Camera").addAmount, 0);
  EXPECT_EQ(goldOf(run).goldInt, 1000);
  EXPECT_EQ(textOf(run, "cumulative_time"), "spanGoldTime: 00:00:00");
  EXPECT_EQ(textOf(run, "oldtime"), "oldGoldTime: 2026-03-14 12:00:00");
}

// The reward is a flat 5000 once 24 hours have passed, so 40 days pay the same as one: 1000
// becomes 6000. The panel opens during the load, without the second of delay the energy panel has.
// It also counts as one open menu and sets volcan_disable.
TEST(TimeAway, GoldOnceADayHasPassedHoweverLong) {
  struct Case {
    const char* what;
    game::ClockSpan away;
    bool paid;
  } cases[] = {
      {"23 h 59 min", hours(23) + minutes(59), false},
      {"24 h", hours(24), true},
      {"40 days", hours(40 * 24), true},
  };
  for (const Case& c : cases) {
    AwayRun away({}, c.away);
    GameRun& run = away.run;
    EXPECT_EQ(boolOf(run, "Menu02", "dailyG_open"), c.paid) << c.what;
    EXPECT_EQ(goldOf(run).goldInt, c.paid ? 6000 : 1000) << c.what;
    EXPECT_EQ(run.get<game::UI>("Main Camera").menuOpen, c.paid ? 1 : 0) << c.what;
    EXPECT_EQ(boolOf(run, "volcan", "volcan_disable"), c.paid) << c.what;
    EXPECT_FALSE(run.engine->store->hasKey("goldSave")) << c.what;
  }
}

TEST(TimeAway, ClosingTheGoldPanelBanksItAndRestartsItsClock) {
  AwayRun away({}, hours(30));
  GameRun& run = away.run;
  run.frames(1);
  // Moving the clock a minute on makes the moment of closing differ from the moment of loading, so
  // the restarted clock cannot be mistaken for the one read at the start.
  run.engine->clock.jump(60);
  // menuOpen counts open menus. Starting from 2, closing this panel leaves 1, and the prompt to
  // shake must stay off until the count says that no menu is left.
  run.get<game::UI>("Main Camera").menuOpen = 2;
  run.find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  run.send("Menu02", "closeDGmenu");
  run.frames(1);
  EXPECT_EQ(run.engine->store->getInt("goldSave"), 6000);
  EXPECT_FALSE(boolOf(run, "Menu02", "dailyG_open"));
  EXPECT_FALSE(boolOf(run, "wait4shake", "isWait4Shake")) << "another menu is still counted";
  EXPECT_EQ(run.get<game::UI>("Main Camera").menuOpen, 1);
  const auto restarted = game::parseClockText(run.engine->store->getString("OldGoldTime"));
  ASSERT_TRUE(restarted);
  // The stored text holds whole seconds and frames go on running, so the two moments are compared
  // with some slack.
  EXPECT_LT(std::chrono::abs(run.engine->clock.now() - *restarted), std::chrono::seconds(2));
  // rfind with position 0 tests for a prefix. The span may carry a fraction of a second after the
  // part checked here.
  EXPECT_EQ(textOf(run, "cumulative_time").rfind("spanGoldTime: 00:00:00", 0), 0u)
      << textOf(run, "cumulative_time");
}

// Each call of updateTimeSpan works from the real energy and replaces the waiting amount. Adding
// to energyInt instead would pay the 40 for two hours once more at every return to the game. Three
// calls still give 100 + 40 = 140, and another hour makes it 100 + 60 = 160.
TEST(TimeAway, ReEvaluatingTheSpanReplacesTheWaitingEnergy) {
  AwayRun away(hours(2));
  GameRun& run = away.run;
  run.frames(1);
  for (int focus = 0; focus < 3; ++focus) {
    run.send("/Main Camera", "updateTimeSpan");
    run.frames(1);
  }
  EXPECT_EQ(energyOf(run).energyInt, 140) << "regaining focus does not multiply the reward";
  run.engine->clock.jump(3600);
  run.send("/Main Camera", "updateTimeSpan");
  run.frames(1);
  EXPECT_EQ(energyOf(run).energyInt, 160);
  // These frames take the energy panel past its delay before it is closed. The closing then
  // commits 160 + 1 = 161.
  run.frames(40);
  run.send("Menu02", "closeDEmenu");
  run.frames(1);
  EXPECT_EQ(energyOf(run).energyF, 161);
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 161);
}

TEST(TimeAway, AClockThatCannotBeReadCountsAsRestartedNowAndIsRewritten) {
  // Another form, and moments out of the clocks' range (a year-3000 clock once paid out as if the
  // span had wrapped round).
  for (const char* stored :
       {"3/14/2026 7:00:00 AM", "3000-01-01 00:00:00", "2200-01-01 00:00:00", "1969-12-31 23:00:00"}) {
    SCOPED_TRACE(stored);
    GameRun run;
    run.engine->clock.simulate(kNoon);
    run.engine->store->setString("OldTime", stored);
    // The gold clock is stored as a number, not a text. It is treated like the unreadable texts:
    // no reward, and a fresh time written in its place.
    run.engine->store->setInt("OldGoldTime", 12);
    run.loadJson(EconomyScene{}.dump());
    EXPECT_EQ(run.get<game::userData>("Main Camera").addAmount, 0);
    EXPECT_FALSE(boolOf(run, "Menu02", "dailyG_open"));
    EXPECT_EQ(run.engine->store->getString("OldTime"), "2026-03-14 12:00:00");
    EXPECT_EQ(run.engine->store->getString("OldGoldTime"), "2026-03-14 12:00:00");
  }
}

// Five hours and thirty hours away would both earn a reward. If either stored time outlived
// clearData, the second load would pay again, so the zero amount and the closed gold panel show
// that both are gone.
TEST(TimeAway, ClearDataErasesEveryKeyAndTheNextLoadIsAFirstRun) {
  AwayRun away(hours(5), hours(30));
  GameRun& run = away.run;
  // The score is not one of the time-away keys, and it is stored here to show that the erasing
  // reaches beyond them.
  run.engine->store->setInt("scoreSave", 44);
  run.send("Main Camera", "clearData");
  run.frames(1);
  EXPECT_FALSE(run.engine->store->hasKey("scoreSave"));
  EXPECT_FALSE(run.engine->store->hasKey("OldTime"));
  run.loadJson(EconomyScene{}.dump());
  EXPECT_EQ(run.get<game::userData>("Main Camera").addAmount, 0);
  EXPECT_FALSE(boolOf(run, "Menu02", "dailyG_open"));
}

// Back after two days, both rewards wait: the city income shows first, and the time-away energy only
// once it is collected, never half hidden behind it.
TEST(TimeAway, TheTwoRewardPanelsShowOneAfterTheOther) {
  GameRun run;
  run.engine->clock.simulate(kNoon);
  run.engine->store->setString("OldTime", game::clockText(kNoon - hours(48)));
  run.engine->store->setString("OldGoldTime", game::clockText(kNoon - hours(48)));
  run.load("scene-main");
  // The panels are judged by their scale, 1 when shown and 0 when hidden. The animator flag alone
  // would not do: dailyE_open is already true while the gold panel still keeps the energy panel
  // out of sight.
  const auto scaleOf = [&](const char* panel) {
    return run.find(std::string("/Canvas-top/Menu02/") + panel).localScale().x;
  };
  run.frames(60);  // past the energy panel's second of delay
  EXPECT_TRUE(boolOf(run, "Menu02", "dailyE_open"));
  EXPECT_FLOAT_EQ(scaleOf("DailyG_menu"), 1);
  EXPECT_EQ(scaleOf("DailyE_menu"), 0);

  run.click("/Canvas-top/Menu02/DailyG_menu/Button_collect");
  // The frames after each click give the panels time to reach their final scale.
  run.frames(30);
  EXPECT_EQ(scaleOf("DailyG_menu"), 0);
  EXPECT_FLOAT_EQ(scaleOf("DailyE_menu"), 1);
  run.click("/Canvas-top/Menu02/DailyE_menu/Button_collect");
  run.frames(30);
  EXPECT_EQ(scaleOf("DailyE_menu"), 0);
  EXPECT_EQ(run.failedLookups(), 0);
}

// ---- the seismogram ----

TEST(Seismogram, TheBandsFollowTheMagnitudeScale) {
  // Entry m - 1 is the level at which magnitude m begins. Magnitude 3 thus covers the levels from
  // 9 up to 13, where magnitude 4 starts.
  const float edges[] = {1, 5, 9, 13, 17, 21, 26, 31, 36, 40};
  for (int m = 1; m <= 10; ++m) EXPECT_NEAR(game::seismogram::lowestLevelOf(m), edges[m - 1], 1e-4) << m;
}

// Samples are shared out over the columns in order, and each column keeps the highest of its
// share, so a short peak is never averaged away. Six samples in three columns go in pairs. With
// fewer samples than columns a sample is repeated, and with none the columns are 0.
TEST(Seismogram, ColumnsHoldThePeakOfTheirSliceOfTime) {
  using game::seismogram;
  EXPECT_EQ(seismogram::columnPeaks({1, 5, 3, 9, 2, 2}, 3), (std::vector<float>{5, 9, 2}));
  EXPECT_EQ(seismogram::columnPeaks({4, 8}, 4), (std::vector<float>{4, 4, 8, 8}));
  EXPECT_EQ(seismogram::columnPeaks({}, 2), (std::vector<float>{0, 0}));
}

TEST(Seismogram, RecordsFromTheFirstShakingToTheEndOfTheQuake) {
  json columns = json::array(), bands = json::array();
  // The columns start without height and with their images off, so the size and visibility checked
  // at the end must come from the seismogram.
  for (int i = 0; i < 4; ++i)
    columns.push_back(
        {{"name", "c" + std::to_string(i)},
         {"rect", {{"anchor", {0, 0}}, {"pos", {10 * i, 0}}, {"size", {8, 0}}, {"pivot", {0.5, 0}}}},
         {"components", {{{"type", "image"}, {"enabled", false}}}}});
  for (int m = 1; m <= 10; ++m)
    bands.push_back({{"name", "band" + std::to_string(m)},
                     {"rect", {{"anchor", {0.5, 0}}, {"size", {40, 1}}, {"pivot", {0.5, 0}}}},
                     {"components", {{{"type", "image"}}}}});
  // The plot is 84 high for a full level of 42, which makes two units of height for each level.
  json plot = {{"name", "Canvas"},
               {"components", {{{"type", "canvas"}}}},
               {"children",
                {{{"name", "Seismogram"},
                  {"rect", {{"size", {40, 84}}}},
                  {"components",
                   {behaviourOf("seismogram", {{"trace", "/Canvas/Seismogram/Trace"},
                                               {"bands", "/Canvas/Seismogram/Bands"}})}},
                  {"children",
                   {{{"name", "Trace"}, {"rect", {{"size", {40, 84}}}}, {"children", columns}},
                    {{"name", "Bands"}, {"rect", {{"size", {40, 84}}}}, {"children", bands}}}}}}}};
  EconomyScene s;
  s.withUserData = false;
  s.extra = json::array({plot});
  GameRun run;
  run.loadJson(s.dump());
  run.frames(1);
  const auto& seismo = run.get<game::seismogram>("Seismogram");
  const auto& band3 = run.find("/Canvas/Seismogram/Bands/band3").get<host::RectTransform>();
  // Magnitude 3 begins at level 9, so its band sits at 18 and is 8 high, for the four levels from
  // 9 to 13.
  EXPECT_FLOAT_EQ(band3.anchoredPosition.y, 9.0f / 42 * 84);
  EXPECT_NEAR(band3.size.y, 4.0f / 42 * 84, 1e-3);

  // Exactly 2.0 does not start the recording; 2.5 does. Once it has started, samples are taken in
  // every frame.
  for (float level : {1.5f, 2.0f, 2.5f, 21.0f, 42.0f, 6.0f, 3.0f, 3.0f}) {
    meter(run).currentLevel = level;
    run.frames(1);
  }
  EXPECT_EQ(seismo.samples(), (std::vector<float>{2.5f, 21, 42, 6, 3, 3}))
      << "nothing before the level passes 2";
  // The end is a fall in level together with isFixing. The level of 1 in that frame is still
  // recorded as the seventh sample, while the three frames at level 30 add nothing.
  meter(run).isFixing = true;
  meter(run).currentLevel = 1;
  run.frames(1);
  EXPECT_TRUE(seismo.finished());
  meter(run).currentLevel = 30;
  run.frames(3);
  EXPECT_EQ(seismo.samples().size(), 7u) << "the quake's end closes the trace";
  // The seven samples fall into four columns as 2.5, then 21 and 42, then 6 and 3, then 3 and 1.
  // These are the peaks of the four groups.
  const float heights[] = {2.5f, 42, 6, 3};
  for (int i = 0; i < 4; ++i) {
    const host::GameObject& c = run.find("/Canvas/Seismogram/Trace/c" + std::to_string(i));
    EXPECT_TRUE(c.get<host::Image>().enabled);
    EXPECT_NEAR(c.get<host::RectTransform>().size.y, heights[i] / 42 * 84, 1e-3) << i;
  }
}

// ---- the quake report and the leaderboard, against a scripted client ----

// Answers with a fixed list of scores, in a later pump than the request.
class ScriptedServices : public services::GameServices {
 public:
  // The list is read when the answer is delivered, not when it is asked for, so a change made in
  // between is what the caller gets.
  std::vector<services::ScoreEntry> entries;
  std::string localUserId() override { return "me"; }
  void signIn(std::function<void(bool)> done) override {
    // The flag changes together with the answer, so until the next pump the client still counts as
    // signed out. Capturing this is sound because the queue is a member and its entries go when
    // the client does.
    answers.push([this, done] {
      signedIn = true;
      done(true);
    });
  }
  bool isSignedIn() const override { return signedIn; }
  void postScore(const std::string&, int64_t, std::function<void(bool)> done) override {
    answers.push([done] { done(true); });
  }
  void showLeaderboard(const std::string&) override {}
  void loadScores(const std::string&, std::function<void(std::vector<services::ScoreEntry>)> done) override {
    answers.push([this, done] { done(entries); });
  }
  void pump() override { answers.pump(); }
  // It is public so that a test can sign the player in directly, without a request and its delay.
  bool signedIn = false;
  services::AnswerQueue answers;
};

// The manager starts with rank 7, which occurs in none of the score lists used here. A test can
// therefore tell a rank left alone from one that was loaded.
json leaderboardObjects() {
  json objects = json::array();
  objects.push_back({{"name", "LeaderBoardManager"},
                     {"components",
                      {behaviourOf("LeaderBoardManager", {{"infoText", "info"},
                                                          {"totalScore", "total"},
                                                          {"reportMaxDegree", "reportMax"},
                                                          {"reportScore", "reportScore"},
                                                          {"reportTscore", "reportTotal"},
                                                          {"reportRank", "reportRank"},
                                                          {"rank", 7}})}}});
  for (const char* t : {"info", "total", "reportMax", "reportScore", "reportTotal"})
    objects.push_back(textObject(t));
  objects.push_back(textObject("reportRank", "-"));
  objects.push_back({{"name", "Button_leaderB"}, {"components", {{{"type", "button"}}}}});
  return objects;
}

TEST(Leaderboard, TheRankIsTheFirstMatchingEntryInListOrder) {
  // The player appears twice, with ranks 2 and 5. The search stops at the first match, and a
  // player who is not listed gives no value at all.
  const std::vector<services::ScoreEntry> list = {
      {"rival", "R", 900, 1}, {"me", "Me", 500, 2}, {"me", "Me", 10, 5}};
  EXPECT_EQ(game::LeaderBoardManager::firstRankOf(list, "me"), 2);
  EXPECT_EQ(game::LeaderBoardManager::firstRankOf(list, "nobody"), std::nullopt);

  GameRun run;
  auto client = std::make_unique<ScriptedServices>();
  // The reference is taken before the pointer is moved away. The move hands over ownership and
  // leaves the object where it is, so the test can go on changing its entries.
  ScriptedServices& scripted = *client;
  // The client has to be in place before the scene loads, because the manager takes its user id
  // from it at the start.
  services::useGameServices(*run.engine, std::move(client));
  EconomyScene s;
  s.withUserData = false;
  s.extra = leaderboardObjects();
  run.loadJson(s.dump());
  run.frames(1);
  auto& board = run.get<game::LeaderBoardManager>("/LeaderBoardManager");
  EXPECT_EQ(board.userid, "me");
  // A rank not found yet reads as the report's empty rank, never as rank 0.
  board.rank = 0;
  run.frames(1);
  EXPECT_EQ(textOf(run, "info"), "-");
  board.rank = 7;
  run.frames(1);
  EXPECT_EQ(textOf(run, "info"), "7");

  scripted.entries = {{"rival", "R", 900, 1}};
  // A list without the player must leave the last known rank standing, and the frames leave time
  // for the answer to arrive.
  run.send("LeaderBoardManager", "preloadRank");
  run.frames(3);
  EXPECT_EQ(board.rank, 7) << "a list without the player changes nothing";
  scripted.entries = list;
  // Three frames follow one another here: the request goes out in the first, the answer sets the
  // rank in the second, and the label shows it in the third.
  run.send("LeaderBoardManager", "preloadRank");
  run.frames(1);
  EXPECT_EQ(board.rank, 7) << "the answer comes in a later frame";
  run.frames(1);
  EXPECT_EQ(board.rank, 2);
  run.frames(1);
  EXPECT_EQ(textOf(run, "info"), "2");

  int called = 0;
  // Called directly, the method both hands the rank to the callback and writes it to the report's
  // rank line. The callback refers to a local variable, so the answer must arrive before the test
  // ends.
  board.GetUserRank("me", [&](int r) { called = r; });
  run.frames(2);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(textOf(run, "reportRank"), "2");
}

TEST(Leaderboard, TheReportFillsItsRankLineWhenSignedIn) {
  GameRun run;
  auto client = std::make_unique<ScriptedServices>();
  // The player is second in the list but carries rank 4. The value expected below is 4, so the
  // rank comes from the entry and not from its position.
  client->entries = {{"rival", "R", 900, 1}, {"me", "Me", 500, 4}};
  ScriptedServices& scripted = *client;
  services::useGameServices(*run.engine, std::move(client));
  EconomyScene s;
  s.withUserData = false;
  s.extra = leaderboardObjects();
  run.loadJson(s.dump());
  run.frames(1);
  // The scores are already there for the asking, so only the missing sign-in can keep the line at
  // its dash.
  run.send("LeaderBoardManager", "openReportMenu");
  run.frames(3);
  EXPECT_EQ(textOf(run, "reportRank"), "-") << "no rank without sign-in";
  scripted.signedIn = true;
  run.send("LeaderBoardManager", "openReportMenu");
  run.frames(3);
  EXPECT_EQ(textOf(run, "reportRank"), "4");
  EXPECT_EQ(run.get<game::LeaderBoardManager>("/LeaderBoardManager").rank, 4);
}

// The request is still open when the scene is replaced. Its answer would set rank 3, and must
// reach neither the old manager, which is gone, nor the new one, which keeps its 7.
TEST(Leaderboard, AnAnswerAfterAReloadDoesNothing) {
  GameRun run;
  auto client = std::make_unique<ScriptedServices>();
  client->entries = {{"me", "Me", 500, 3}};
  services::useGameServices(*run.engine, std::move(client));
  EconomyScene s;
  s.withUserData = false;
  s.extra = leaderboardObjects();
  run.loadJson(s.dump());
  run.frames(1);
  run.send("LeaderBoardManager", "preloadRank");
  run.frames(1);
  run.loadJson(s.dump());
  run.frames(3);
  EXPECT_EQ(run.get<game::LeaderBoardManager>("/LeaderBoardManager").rank, 7);
  EXPECT_EQ(run.failedLookups(), 0);
}

// ---- sign-in and posting with the shipped client ----

struct ClientRun {
  GameRun run;
  // The choice of client is an option of the run, so it has to be fixed while the member is being
  // built. That is why options() is static: it is called before the rest of the object exists.
  explicit ClientRun(const std::string& services) : run(options(services)) {
    EconomyScene s;
    s.withUserData = false;
    s.extra = leaderboardObjects();
    run.loadJson(s.dump());
    run.frames(1);
  }
  static GameRunOptions options(const std::string& services) {
    GameRunOptions o;
    o.services = services;
    return o;
  }
  game::LeaderBoardManager& board() { return run.get<game::LeaderBoardManager>("/LeaderBoardManager"); }
};

// A failed sign-in locks the leaderboard button. Posting is still tried when asked for, and its
// failure is reported in the log and on the info label, with no leaderboard screen opened.
TEST(Services, OfflineSignInAndPostingFail) {
  ClientRun c("offline");
  GameRun& run = c.run;
  run.send("LeaderBoardManager", "Login");
  run.frames(1);
  EXPECT_TRUE(run.find("Button_leaderB").get<host::Button>().interactable)
      << "the answer comes a frame later";
  run.frames(1);
  EXPECT_FALSE(run.find("Button_leaderB").get<host::Button>().interactable);

  run.send("LeaderBoardManager", "ShowLeaderboard");
  run.frames(2);
  EXPECT_TRUE(logged(run, "Score Post XXXXXX"));
  EXPECT_EQ(textOf(run, "info"), "AddScore XXXXX");
  run.frames(1);
  EXPECT_EQ(textOf(run, "info"), "7") << "the rank replaces the result in the next frame";
  EXPECT_EQ(run.engine->tryFind(std::string("/") + services::kLeaderboardScreenName), nullptr);
}

TEST(Services, OnlineTheScoreIsPostedAndTheClientShowsItsBoard) {
  ClientRun c("online");
  GameRun& run = c.run;
  run.send("LeaderBoardManager", "Login");
  run.frames(2);
  EXPECT_TRUE(run.find("Button_leaderB").get<host::Button>().interactable);
  // The score is unlike any default, so finding it in the first row proves that the posted value
  // was the one shown.
  c.board().playerScore = 321;
  run.send("LeaderBoardManager", "ShowLeaderboard");
  run.frames(2);
  EXPECT_TRUE(logged(run, "Score Post OOOOOO"));
  EXPECT_EQ(textOf(run, "info"), "AddScore OK");
  host::GameObject* screen = run.engine->tryFind(std::string("/") + services::kLeaderboardScreenName);
  // The assertion comes first because the following lines go through the pointer.
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->findChild("Card/Row1/Score").get<host::Text>().text, "321");
  EXPECT_EQ(screen->findChild("Card/Row1/Rank").get<host::Text>().text, "1");
  // The score posted above is the top entry, so asking for the rank replaces the scene's 7 with 1.
  run.send("LeaderBoardManager", "preloadRank");
  run.frames(2);
  EXPECT_EQ(c.board().rank, 1);
  run.click(std::string("/") + services::kLeaderboardScreenName + "/Card/Close");
  run.frames(2);
  EXPECT_EQ(run.engine->tryFind(std::string("/") + services::kLeaderboardScreenName), nullptr);
}

// The button only flips its own leaderboardOpen mark. The second click clears the mark but leaves
// the panel's flag set. The mark is what holds the level at 0, so the same level of 5 survives
// once it is cleared, and then locks the button.
TEST(Services, TheLeaderboardButtonTogglesItsMarkAndLocksDuringAQuake) {
  EconomyScene s;
  s.withUserData = false;
  s.extra = json::array(
      {{{"name", "Button_leaderB"}, {"components", {{{"type", "button"}}, behaviourOf("btn_leaderB")}}},
       {{"name", "Button sound"}}});
  GameRun run;
  run.loadJson(s.dump());
  run.frames(1);
  auto& b = run.get<game::btn_leaderB>("Button_leaderB");
  run.send("Button_leaderB", "clickButton");
  meter(run).currentLevel = 5;
  run.frames(1);
  EXPECT_TRUE(b.leaderboardOpen);
  EXPECT_TRUE(boolOf(run, "Menu03", "leaderBoard_open"));
  EXPECT_EQ(meter(run).currentLevel, 0) << "an open panel holds the shaking";
  run.send("Button_leaderB", "clickButton");
  run.frames(1);
  EXPECT_FALSE(b.leaderboardOpen);
  EXPECT_TRUE(boolOf(run, "Menu03", "leaderBoard_open")) << "the panel stays open";
  meter(run).currentLevel = 5;
  run.frames(1);
  EXPECT_FALSE(run.find("Button_leaderB").get<host::Button>().interactable);
}

// ---- the main scene ----

GameRunOptions sharing(const std::string& dataDir) {
  // Two runs given the same folder share their stored data, which is how the tests below imitate
  // leaving the game and starting it again.
  GameRunOptions o;
  o.dataDir = dataDir;
  return o;
}

// The camera's behaviours pay the time-away rewards into energy and gold, so both must come before
// it in the scene. With an empty store the amounts are the scene's own, and must be above 0 for a
// first run to be playable.
TEST(MainScene, EnergyAndGoldComeBeforeTheCameraAndAFirstRunCanPlay) {
  GameRun run;
  run.load("scene-main");
  const auto& objects = run.engine->scene().allObjects();
  const auto index = [&](const std::string& path) {
    return std::find(objects.begin(), objects.end(), &run.find(path)) - objects.begin();
  };
  EXPECT_LT(index("/Canvas-top/energy"), index("/Main Camera"));
  EXPECT_LT(index("/Canvas-top/gold"), index("/Main Camera"));
  EXPECT_EQ(run.find("/Canvas-top").children()[0]->name(), "energy");
  EXPECT_EQ(run.find("/Canvas-top").children()[1]->name(), "gold");
  EXPECT_GT(energyOf(run).energyF, 0);
  EXPECT_GT(goldOf(run).goldInt, 0);
}

// The stored 123.7 counts as 123. Two hours add 40, which makes the waiting 163, and collecting
// adds 1 for 164. The 0.7 is lost on the way.
TEST(MainScene, TwoHoursAwayThePanelClosedGivesTheFormerWholePartPlus41) {
  std::string dataDir;
  {
    // The first run is closed by the end of this block, before the second one opens the same
    // folder. It also leaves the energy clock at noon, from which the two hours are counted.
    GameRun first;
    dataDir = first.dataDir;
    first.engine->clock.simulate(kNoon);
    first.engine->store->setFloat("energySave", 123.7f);
    first.load("scene-main");
    first.frames(5);
  }
  GameRun run(sharing(dataDir));
  run.engine->clock.simulate(kNoon + hours(2));
  run.load("scene-main");
  EXPECT_EQ(energyOf(run).energyInt, 163);
  run.frames(45);
  ASSERT_TRUE(boolOf(run, "Menu02", "dailyE_open"));
  run.click("/Canvas-top/Menu02/DailyE_menu/Button_collect");
  run.frames(1);
  EXPECT_EQ(energyOf(run).energyF, 164);
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 164);
  EXPECT_FALSE(boolOf(run, "Menu02", "dailyE_open"));
  const auto restarted = game::parseClockText(run.engine->store->getString("OldTime"));
  ASSERT_TRUE(restarted);
  EXPECT_LT(std::chrono::abs(run.engine->clock.now() - *restarted), std::chrono::seconds(2));
}

TEST(MainScene, EnergyAndGoldSurviveARestart) {
  std::string dataDir;
  {
    GameRun first;
    dataDir = first.dataDir;
    first.load("scene-main");
    first.frames(2);
    // A quarter can be held exactly by a float, so the value read back may be compared for
    // equality.
    energyOf(first).energyF = 777.25f;
    goldOf(first).goldInt = 4321;
    first.send("energy", "saveEnergy");
    first.send("gold", "saveGold");
    first.frames(1);
  }
  GameRun run(sharing(dataDir));
  run.load("scene-main");
  EXPECT_EQ(energyOf(run).energyF, 777.25f);
  EXPECT_EQ(goldOf(run).goldInt, 4321);
}

TEST(MainScene, TheReportShowsTheQuakeAndReloadsHalfASecondAfterClosing) {
  GameRun run;
  run.engine->store->setInt("scoreSave", 120);
  run.load("scene-main");
  run.frames(2);
  auto& board = run.get<game::LeaderBoardManager>("/LeaderBoardManager");
  EXPECT_EQ(board.oldScore, 120);
  // The manager has read the stored 120 as the old score. Adding 35 to the current score makes the
  // report show 35 for this quake and 155 in total.
  board.playerScore += 35;
  run.get<game::UI>("Main Camera").maxEQ = 4;
  run.send("LeaderBoardManager", "openReportMenu");
  run.frames(1);
  EXPECT_TRUE(boolOf(run, "Menu02", "EQreport_open"));
  EXPECT_EQ(textOf(run, "/Canvas-top/Menu02/EQ report/Text_score"), "35");
  EXPECT_EQ(textOf(run, "/Canvas-top/Menu02/EQ report/Text_total"), "155");
  EXPECT_EQ(textOf(run, "/Canvas-top/Menu02/EQ report/Text_magnitude"), "4");

  // The energy is changed only in memory, so finding 250.5 in the store shows that closing the
  // report saves it along with the score.
  energyOf(run).energyF = 250.5f;
  // The reference turns false once its object is gone, which is how the test sees that the scene
  // was replaced.
  const host::ObjectRef before(&run.find("/LeaderBoardManager"));
  run.frames(10);
  run.click("/Canvas-top/Menu02/EQ report/Button_close");
  run.frames(1);
  EXPECT_EQ(run.engine->store->getInt("scoreSave"), 155);
  EXPECT_EQ(run.engine->store->getFloat("energySave"), 250.5f);
  run.frames(14);
  EXPECT_TRUE(before) << "0.47 s after closing the scene still runs";
  run.frames(2);
  EXPECT_FALSE(before) << "0.53 s after closing the scene has been reloaded";
  // The fresh manager starts from the stored total, so the 155 of this round is the old score of
  // the next.
  EXPECT_EQ(run.get<game::LeaderBoardManager>("/LeaderBoardManager").oldScore, 155);
}

// Magnitudes share their repair scenery in pairs: 3 and 4, 5 and 6, 7 and 8, 9 and 10. Exactly one
// group may be visible, so the others are checked to be hidden as well.
TEST(MainScene, TheRepairGroupFollowsTheMagnitude) {
  const struct {
    float maxEQ;
    const char* group;
    const char* crane;
    const char* sparkles;
  } cases[] = {{3, "Fix_group_3", "crane34", "sparkle3"}, {4, "Fix_group_3", "crane34", "sparkle3"},
               {5, "Fix_group_5", "crane56", "sparkle5"}, {6, "Fix_group_5", "crane56", "sparkle5"},
               {7, "Fix_group_7", "crane78", "sparkle7"}, {8, "Fix_group_7", "crane78", "sparkle7"},
               {9, "Fix_group", "craneB", "sparkle9"},    {10, "Fix_group", "craneB", "sparkle9"}};
  const char* groups[] = {"Fix_group_3", "Fix_group_5", "Fix_group_7", "Fix_group"};
  GameRun run;
  for (const auto& c : cases) {
    // Loading the scene again for each case hides what the case before has shown.
    run.load("scene-main");
    run.frames(1);
    for (const char* g : groups)
      for (host::Renderer* r : run.find(g).getAllInChildren<host::Renderer>())
        ASSERT_FALSE(r->enabled) << g << ": the scaffolding is hidden at the start";
    run.get<game::UI>("Main Camera").maxEQ = c.maxEQ;
    run.send("Main Camera", "showFix");
    run.frames(1);
    for (const char* g : groups) {
      const auto renderers = run.find(g).getAllInChildren<host::Renderer>();
      // all_of is true for an empty list, so a group without renderers would pass unnoticed if
      // this were not checked first.
      ASSERT_FALSE(renderers.empty()) << g;
      const bool shown = std::string(g) == c.group;
      EXPECT_EQ(std::all_of(renderers.begin(), renderers.end(), [&](auto* r) { return r->enabled == shown; }),
                true)
          << c.maxEQ << " " << g;
    }
    // Each group has its own crane object, but they all play the clip with the same name.
    EXPECT_EQ(run.find(c.crane).get<host::ClipPlayer>().playing(), "craneB") << c.maxEQ;
    const auto sparks = run.engine->scene().findWithTag(c.sparkles);
    ASSERT_FALSE(sparks.empty()) << c.sparkles;
    for (host::GameObject* o : sparks)
      EXPECT_TRUE(o->getAll<host::Behaviour>().front()->enabled) << c.sparkles;
  }
}

TEST(MainScene, TheShortfallChoosesTheRepairPanel) {
  // A shortfall of 1 is the smallest there is, so the two cases lie right on either side of the
  // choice.
  for (const int lack : {0, 1}) {
    GameRun run;
    run.load("scene-main");
    run.frames(1);
    // The button is locked beforehand, so finding it usable afterwards shows that openFixMenu
    // unlocks it, whichever panel opens.
    run.find("Button_addGold").get<host::Button>().interactable = false;
    goldOf(run).lackGold = lack;
    run.send("Main Camera", "openFixMenu");
    run.frames(1);
    EXPECT_EQ(boolOf(run, "switchMenu", "FixMenuOpen"), lack == 0) << lack;
    EXPECT_EQ(boolOf(run, "switchMenu", "FixMenu02_Open"), lack == 1) << lack;
    EXPECT_TRUE(run.find("Button_addGold").get<host::Button>().interactable) << lack;
  }
}

TEST(MainScene, TheRepairShowEndsInTheReport) {
  GameRun run;
  run.load("scene-main");
  run.frames(1);
  run.get<game::UI>("Main Camera").maxEQ = 5;
  run.send("Main Camera", "showFix");
  run.frames(45);
  EXPECT_TRUE(boolOf(run, "Button skip", "isWait4skip")) << "the skip button shows during the show";
  // Eight seconds at 30 frames each, after the second and a half above, are enough for the show to
  // end by itself and open the report without the skip button.
  run.frames(static_cast<int>(30 * 8));
  EXPECT_TRUE(boolOf(run, "Menu02", "EQreport_open"));
}

}  // namespace
