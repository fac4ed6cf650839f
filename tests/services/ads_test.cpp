// Rewarded videos: the local service (loading, the player, the viewer's choices, handlers held like
// delegates by weak handles) and the three ad buttons of "scene-main" served by adReward01.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/ad_reward01.h"
#include "game/ads/ad_reward_basic.h"
#include "game/economy/energy.h"
#include "game/economy/gold.h"
#include "host/animator.h"
#include "host/registry.h"
#include "host/widgets.h"
#include "services/local_rewarded_ads.h"
#include "services/rewarded_ads.h"
#include "services/rewarded_video_screen.h"
#include "services/service_settings.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;

// Plays game scenes frame by frame against a simulated ad network and checks what rewarded videos
// do to event handlers, the video screen, the buttons and the balances. The service tests
// subscribe handlers that append to one shared list, so the order of events can be compared; the
// scene tests click buttons and read animator flags, balances and stored values. A video must be
// requested and given frames to load before it can be shown, and it pays before it reports that it
// closed. Seconds are turned into frames at 30 a second.
const std::string kScreen =
    std::string("/") + services::kRewardedAdsLayerName + "/" + services::kRewardedVideoScreenName;

// The mode decides how each video goes: "watch" plays it to the end, "close" ends it early without
// a reward, and "fail" never loads one.
GameRunOptions withAds(const std::string& mode) {
  GameRunOptions o;
  o.ads = mode;
  return o;
}

// Runs frames until `done` holds, at most `limit`; returns the frames it took, or -1.
int framesUntil(GameRun& run, const std::function<bool()>& done, int limit = 600) {
  // The condition is tested after each frame and not before the first, so one that already holds
  // still costs a frame and gives 1. A result of -1 makes the callers' check for more than 0 fail.
  // The default limit of 600 frames is 20 s.
  for (int i = 1; i <= limit; ++i) {
    run.frames(1);
    if (done()) return i;
  }
  return -1;
}

// ---- the service ----

class AdServiceTest : public ::testing::Test {
 protected:
  // The default argument lets this class serve as a fixture itself, while derived fixtures pass
  // another mode. The two objects of the scene do nothing except own handlers.
  explicit AdServiceTest(const std::string& mode = "watch") : run(withAds(mode)) {
    run.loadJson(R"({"name": "t", "objects": [{"name": "Viewer"}, {"name": "Other"}]})");
    run.frames(1);
  }

  services::RewardedVideo& video() { return services::rewardedAds(*run.engine).rewardedVideo(); }

  // Subscribes a handler of each event that notes the event's name.
  void listen(const std::string& owner, const std::string& name = "h") {
    // Each subscription is tied to this object and not to its name, so it ends with the object.
    // The lambdas copy the owner's name because they run long after this call has returned.
    const host::ObjectRef o(&run.find(owner));
    video().loaded.subscribe(o, name, [this, owner] { heard.push_back(owner + " loaded"); });
    video().rewarded.subscribe(
        o, name, [this, owner](const services::Reward&) { heard.push_back(owner + " rewarded"); });
    video().closed.subscribe(o, name, [this, owner] { heard.push_back(owner + " closed"); });
  }

  void request() { video().loadAd(services::rewardedAds(*run.engine).buildRequest(), "unit-1"); }
  // A missing screen is an expected answer here, so tryFind is used: it gives null and leaves the
  // count of failed lookups, which the tests compare with 0, as it was.
  bool screenShown() { return run.engine->tryFind(kScreen) != nullptr; }

  GameRun run;
  std::vector<std::string> heard;
};

TEST_F(AdServiceTest, AWatchedVideoLoadsLaterThenPaysBeforeItCloses) {
  listen("Viewer");
  request();
  run.frames(1);
  EXPECT_FALSE(video().isLoaded());
  // Counting starts after the frame that was run above, which is why the check adds 1 to the
  // result before comparing it.
  const int loadFrames = framesUntil(run, [&] { return !heard.empty(); });
  // The load takes its second, and the event reaches the game a frame after that.
  EXPECT_NEAR(loadFrames + 1, services::LocalRewardedAds::kLoadSeconds * 30 + 1, 2);
  EXPECT_EQ(heard, std::vector<std::string>{"Viewer loaded"});
  ASSERT_TRUE(video().isLoaded());

  video().show();
  // Showing uses the loaded video up at once, so another show would need a new request.
  EXPECT_FALSE(video().isLoaded());
  ASSERT_TRUE(screenShown());
  EXPECT_EQ(run.find(kScreen + "/Player/Countdown/Text").get<host::Text>().text, "Reward in 5 s");
  // 45 frames are 1.5 s, which leaves 3.5 s of the five; the countdown shows the started second,
  // 4.
  run.frames(45);
  EXPECT_EQ(run.find(kScreen + "/Player/Countdown/Text").get<host::Text>().text, "Reward in 4 s");
  EXPECT_EQ(heard.size(), 1u);

  // The third entry ends the wait. The list then proves the order as well: the reward is reported
  // before the close, so a handler of the close can rely on the payment having been made.
  const int closeFrames = framesUntil(run, [&] { return heard.size() == 3; });
  ASSERT_GT(closeFrames, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"Viewer loaded", "Viewer rewarded", "Viewer closed"}));
  // The close can be heard while the screen still exists, so one more frame passes before the
  // screen is expected to be gone.
  run.frames(1);
  EXPECT_FALSE(screenShown());
  EXPECT_EQ(run.failedLookups(), 0);
}

TEST_F(AdServiceTest, PressingCloseBeforeTheEndEarnsNothing) {
  listen("Viewer");
  request();
  ASSERT_GT(framesUntil(run, [&] { return video().isLoaded(); }), 0);
  video().show();
  // One second into a five-second countdown, the reward is still out of reach when the close
  // button is clicked.
  run.frames(30);
  run.click(kScreen + "/Player/Close");
  ASSERT_GT(framesUntil(run, [&] { return heard.size() == 2; }), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"Viewer loaded", "Viewer closed"}));
  // 200 frames are more than 6 s, longer than the whole countdown, so a reward that was merely
  // delayed would show up in the list.
  run.frames(200);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_FALSE(screenShown());
}

TEST_F(AdServiceTest, ShowingWithNothingLoadedDoesNothing) {
  listen("Viewer");
  video().show();
  // Long enough for a load and for a countdown to have left some trace, had the call started
  // either of them.
  run.frames(200);
  EXPECT_FALSE(screenShown());
  EXPECT_TRUE(heard.empty());
}

TEST_F(AdServiceTest, HandlersCountLikeDelegatesAndDieWithTheirOwners) {
  listen("Viewer");
  // Subscribing the same owner and name again adds a second entry instead of replacing the first,
  // so together with the other owner there are three.
  listen("Viewer");
  listen("Other");
  EXPECT_EQ(video().loaded.subscriptions(), 3u);
  // One call removes one matching entry, and a name that was never subscribed removes nothing.
  // With the entry of the destroyed owner gone too, 3 - 1 - 1 leaves 1, and the video is heard
  // once.
  video().loaded.unsubscribe(host::ObjectRef(&run.find("Viewer")), "h");
  video().loaded.unsubscribe(host::ObjectRef(&run.find("Viewer")), "not subscribed");
  run.engine->destroy(run.find("Other"));
  run.frames(1);
  EXPECT_EQ(video().loaded.subscriptions(), 1u);
  request();
  ASSERT_GT(framesUntil(run, [&] { return video().isLoaded(); }), 0);
  // The video can count as loaded before its event has reached the handlers, so two more frames
  // let the event arrive.
  run.frames(2);
  EXPECT_EQ(heard, std::vector<std::string>{"Viewer loaded"});
}

TEST_F(AdServiceTest, AHandlerWhoseLookupFailsEndsAloneAndIsLogged) {
  const host::ObjectRef viewer(&run.find("Viewer"));
  // The failing handler is subscribed first, so the later one is heard only if the failure is kept
  // to the handler that caused it. The failed lookup is still counted, once.
  video().loaded.subscribe(viewer, "broken", [this] { run.engine->find("Nowhere"); });
  listen("Viewer");
  request();
  ASSERT_GT(framesUntil(run, [&] { return !heard.empty(); }), 0);
  EXPECT_EQ(heard, std::vector<std::string>{"Viewer loaded"});
  EXPECT_EQ(run.failedLookups(), 1);
}

TEST_F(AdServiceTest, AnEventAfterASceneLoadFindsTheOldHandlersGone) {
  listen("Viewer");
  request();
  // The scene changes between the request and its answer. The new scene has an object of the same
  // name, which shows that handlers follow the object and are not found again by name.
  run.loadJson(R"({"name": "next", "objects": [{"name": "Viewer"}]})");
  ASSERT_GT(framesUntil(run, [&] { return video().isLoaded(); }), 0);
  run.frames(2);
  EXPECT_TRUE(heard.empty());
  // The service's layer came along, so the video still plays in the new scene.
  video().show();
  EXPECT_TRUE(screenShown());
}

class ClosingViewer : public AdServiceTest {
 protected:
  ClosingViewer() : AdServiceTest("close") {}
};

TEST_F(ClosingViewer, ClosesTheVideoEarlyWithoutAReward) {
  listen("Viewer");
  request();
  ASSERT_GT(framesUntil(run, [&] { return video().isLoaded(); }), 0);
  video().show();
  // The frames are counted from the show to the close event. Two frames of tolerance allow for
  // rounding and for the delivery of the event.
  const int frames = framesUntil(run, [&] { return heard.size() == 2; });
  EXPECT_NEAR(frames, services::LocalRewardedAds::kEarlyCloseSeconds * 30 + 1, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"Viewer loaded", "Viewer closed"}));
}

class FailingNetwork : public AdServiceTest {
 protected:
  FailingNetwork() : AdServiceTest("fail") {}
};

TEST_F(FailingNetwork, NeverLoadsAVideo) {
  listen("Viewer");
  request();
  // 300 frames are 10 s, many times the usual load. The failure reaches none of the three events,
  // so a game that waits for a video needs a time limit of its own.
  run.frames(300);
  EXPECT_FALSE(video().isLoaded());
  video().show();
  run.frames(10);
  EXPECT_FALSE(screenShown());
  EXPECT_TRUE(heard.empty());
}

// ---- the ad buttons of "scene-main" ----

// One reward type: how its panel opens, its button and loading text, the panel param that closes,
// the earned panel, and the payment.
struct AdCase {
  const char* name;
  // The value that the manager's rewardType must hold while this request is open; it is empty
  // again once the request has ended.
  const char* type;
  const char* opener;  // a button to click, or empty: the repair's not-enough-gold panel opens by code
  const char* button;
  const char* loading;
  const char* panelOwner;
  // An animator flag on panelOwner that is true while the panel is open.
  const char* panelParam;
  // This flag is read from Menu03 in each case, also when the panel itself belongs to another
  // owner.
  const char* earnedParam;
  const char* closeButton;  // the panel's own close, which restores a button stuck loading
  // True pays 2000 energy and false pays 15000 gold.
  bool energyReward;
};

const AdCase kGold{"Gold",
                   "gold",
                   "Button_addGold",
                   "adGold_btn",
                   "text_loading",
                   "Menu03",
                   "addGold_open",
                   "addGold ok_open",
                   "/Canvas-top/Menu03/addGold/Button_close",
                   false};
// This case shares the earned panel with the plain gold case but has its own panel, button and
// loading text. Its two empty strings make the test open the panel through the animator and skip
// the step with the close button.
const AdCase kRepairGold{
    "RepairGold",     "gold_R",          "", "adGold_btn_R", "text_loading_R", "switchMenu",
    "FixMenu02_Open", "addGold ok_open", "", false};
const AdCase kEnergy{"Energy",
                     "energy",
                     "Button_addEnergy",
                     "adEnergy_btn",
                     "text_loadingE",
                     "Menu03",
                     "addEnergy_open",
                     "addEnergy ok_open",
                     "/Canvas-top/Menu03/addEnergy/Button_close",
                     true};

// The parameter pairs a reward type with an ad mode, and the mode has to reach the run before the
// scene is loaded.
class AdButtons : public ::testing::TestWithParam<std::tuple<AdCase, std::string>> {
 protected:
  AdButtons() : run(withAds(std::get<1>(GetParam()))) {
    run.load("scene-main");
    run.frames(5);
  }

  const AdCase& row() const { return std::get<0>(GetParam()); }
  game::adReward01& ads() { return run.get<game::adReward01>("/AdManager"); }
  game::gold& gold() { return run.get<game::gold>("gold"); }
  game::energy& energy() { return run.get<game::energy>("energy"); }
  bool param(const std::string& owner, const std::string& name) {
    return run.find(owner).get<host::Animator>().getBool(name);
  }
  // Ready means three things at once: the button takes clicks, its image is drawn and the loading
  // text is hidden. A waiting button has all three reversed.
  bool buttonReady(const AdCase& c) {
    host::GameObject& b = run.find(c.button);
    return b.get<host::Button>().interactable && b.get<host::Image>().enabled &&
           !run.find(c.loading).get<host::Text>().enabled;
  }

  void openPanel(const AdCase& c) {
    // Testing the first character tells an empty name from a real one.
    if (*c.opener)
      run.click(c.opener);
    else
      run.find(c.panelOwner).get<host::Animator>().setBool(c.panelParam, true);
    run.frames(12);
    // A failed assertion here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(param(c.panelOwner, c.panelParam));
  }

  void pressAd(const AdCase& c) {
    run.click(c.button);
    run.frames(1);
  }

  GameRun run;
};

TEST_P(AdButtons, WatchedClosedEarlyOrNeverLoaded) {
  const AdCase& c = row();
  const std::string mode = std::get<1>(GetParam());
  // The repair's panel shows the gold still missing for the bill.
  gold().repairGold = 25000;
  // The message makes the gold object save and work out its missing amount again from the bill set
  // above. The balances are read after it, so that they are a true starting point.
  run.send("gold", "saveGold");
  run.frames(1);
  const int goldBefore = gold().goldInt;
  const float energyBefore = energy().energyF;
  openPanel(c);
  pressAd(c);
  EXPECT_EQ(ads().rewardType, c.type);
  EXPECT_FALSE(run.find(c.button).get<host::Button>().interactable);
  EXPECT_FALSE(run.find(c.button).get<host::Image>().enabled);
  EXPECT_TRUE(run.find(c.loading).get<host::Text>().enabled);

  // Nine seconds are enough for a video to load and play to its end, but too short for the game to
  // give up on one that never comes. The two further seconds below take it past that limit, so the
  // limit lies between 9 and 11 s.
  run.frames(9 * 30);
  if (mode == "fail") {
    // Nothing answers: the button stays locked while the game waits for the video.
    EXPECT_EQ(ads().rewardType, c.type);
    EXPECT_FALSE(buttonReady(c));
  }
  run.frames(2 * 30);
  const bool paid = mode == "watch";
  // Only a watched video changes a balance, and only the one of its own type. Starting from 1000
  // gold, a paid gold video gives 16000, and the bill of 25000 then lacks 9000.
  EXPECT_EQ(gold().goldInt, goldBefore + (paid && !c.energyReward ? 15000 : 0));
  EXPECT_EQ(energy().energyF, energyBefore + (paid && c.energyReward ? 2000.0f : 0.0f));
  if (paid && !c.energyReward) {
    // The payment must be in the store as well as in memory, or it would be lost with the next
    // start.
    EXPECT_EQ(run.engine->store->getInt("goldSave"), goldBefore + 15000);
    EXPECT_EQ(gold().lackGold, 25000 - (goldBefore + 15000));
  }
  if (paid && c.energyReward) {
    EXPECT_EQ(run.engine->store->getFloat("energySave"), energyBefore + 2000);
  }
  EXPECT_EQ(param("Menu03", c.earnedParam), paid);
  if (mode == "fail") {
    // Given up after the wait: the panel stays open, its note says that no video is available and
    // the button takes a new request, which shows the loading text again.
    EXPECT_TRUE(ads().rewardType.empty());
    EXPECT_TRUE(param(c.panelOwner, c.panelParam));
    host::GameObject& button = run.find(c.button);
    EXPECT_TRUE(button.get<host::Button>().interactable);
    EXPECT_TRUE(button.get<host::Image>().enabled);
    EXPECT_EQ(run.find(c.loading).get<host::Text>().text, "No video available. Try again later.");
    pressAd(c);
    EXPECT_EQ(ads().rewardType, c.type);
    EXPECT_FALSE(buttonReady(c));
    EXPECT_EQ(run.find(c.loading).get<host::Text>().text, "Loading...");
    // The repair case has no close button to try. For the others, closing the panel during the
    // second request must free the button again, although no video has answered.
    if (*c.closeButton) {
      run.click(c.closeButton);
      run.frames(1);
      EXPECT_TRUE(buttonReady(c));
    }
  } else {
    // Watched and closed early end alike apart from the payment: the request is cleared, the panel
    // is closed and the button is ready.
    EXPECT_TRUE(ads().rewardType.empty());
    EXPECT_FALSE(param(c.panelOwner, c.panelParam));
    EXPECT_TRUE(buttonReady(c));
  }
  EXPECT_EQ(run.failedLookups(), 0);
}

// Three reward types with three modes give nine tests, with names such as GoldWatched or
// RepairGoldClosedEarly. The names must be unique and free of spaces and punctuation for the test
// framework to accept them.
INSTANTIATE_TEST_SUITE_P(Ads, AdButtons,
                         ::testing::Combine(::testing::Values(kGold, kRepairGold, kEnergy),
                                            ::testing::Values("watch", "close", "fail")),
                         [](const auto& info) {
                           const std::string& mode = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + (mode == "watch" ? "Watched"
                                                                               : mode == "close"
                                                                                   ? "ClosedEarly"
                                                                                   : "NeverLoaded");
                         });

class GoldVideos : public ::testing::Test {
 protected:
  GoldVideos() {
    run.load("scene-main");
    run.frames(5);
  }
  game::adReward01& ads() { return run.get<game::adReward01>("/AdManager"); }
  int gold() { return run.get<game::gold>("gold").goldInt; }
  bool earnedOpen() { return run.find("Menu03").get<host::Animator>().getBool("addGold ok_open"); }
  // Takes one video from the opening of the panel until the video screen is gone. The earned panel
  // must be closed beforehand, because the first wait looks at its flag and would otherwise end
  // before the new video has paid.
  void watchOne() {
    run.click("Button_addGold");
    run.frames(12);
    run.click("adGold_btn");
    run.frames(1);
    // The wait for the payment comes before the wait for the screen to go, in the order in which
    // the service reports the two.
    ASSERT_GT(framesUntil(run, [&] { return earnedOpen(); }), 0);
    ASSERT_GT(framesUntil(run, [&] { return !run.engine->tryFind(kScreen); }), 0);
    run.frames(2);
  }
  GameRun run;
};

// The handlers stay subscribed after a paid video, so the next request subscribes them again: the
// second video reaches the payout twice, and only the first run of it pays.
TEST_F(GoldVideos, ASecondVideoReachesThePayoutTwiceAndPaysOnce) {
  const int start = gold();
  watchOne();
  EXPECT_EQ(gold(), start + 15000);
  EXPECT_EQ(ads().adReward->rewarded.subscriptions(), 1u);

  run.click("/Canvas-top/Menu03/addGold ok/Button_ok");
  run.frames(12);
  ASSERT_FALSE(earnedOpen());
  watchOne();
  EXPECT_EQ(ads().adReward->rewarded.subscriptions(), 2u);
  // Two payments of 15000 and not three, although the second video calls the payout twice: the
  // first call clears the reward type, and the next one finds nothing to pay.
  EXPECT_EQ(gold(), start + 30000);
  EXPECT_TRUE(ads().rewardType.empty());
  EXPECT_EQ(run.failedLookups(), 0);
}

TEST_F(GoldVideos, TheIdentifiersComeFromTheSettings) {
  const services::ServiceSettings& settings = services::serviceSettings(*run.engine);
  EXPECT_EQ(ads().idApp, settings.adAppId);
  EXPECT_EQ(ads().idReward, settings.adRewardedUnitId);
  // The cast to a reference throws if the engine has another implementation, which fails the test
  // instead of reading a wrong object.
  EXPECT_EQ(dynamic_cast<services::LocalRewardedAds&>(services::rewardedAds(*run.engine)).appId(),
            settings.adAppId);
  // Comparing addresses proves that the manager uses the service's own video object, the one whose
  // events are raised.
  EXPECT_EQ(ads().adReward, &services::rewardedAds(*run.engine).rewardedVideo());
}

// The player sees the advert, its countdown and its close control, never the network's identifiers.
TEST_F(GoldVideos, TheVideoShowsNoIdentifiers) {
  const services::ServiceSettings& settings = services::serviceSettings(*run.engine);
  run.click("Button_addGold");
  run.frames(12);
  run.click("adGold_btn");
  ASSERT_GT(framesUntil(run, [&] { return run.engine->tryFind(kScreen) != nullptr; }), 0);
  run.frames(30);
  const std::vector<host::Text*> texts = run.find(kScreen).getAllInChildren<host::Text>();
  // Without this check an empty list would pass the loop below without testing any text.
  ASSERT_FALSE(texts.empty());
  for (const host::Text* t : texts) {
    EXPECT_EQ(t->text.find(settings.adAppId), std::string::npos) << t->text;
    EXPECT_EQ(t->text.find(settings.adRewardedUnitId), std::string::npos) << t->text;
  }
}

TEST_F(GoldVideos, PayingAtOnceOpensTheEarnedPanelAndLeavesTheStatusLine) {
  const int start = gold();
  const std::string status = run.find("adReady").get<host::Text>().text;
  // This message pays without a request or a video, so one frame is enough and no loading state is
  // left behind.
  run.send("/AdManager", "OnAdClicked_temp");
  run.frames(1);
  EXPECT_EQ(gold(), start + 15000);
  EXPECT_TRUE(earnedOpen());
  EXPECT_TRUE(ads().rewardType.empty());
  EXPECT_EQ(run.find("adReady").get<host::Text>().text, status);
  EXPECT_TRUE(run.find("adGold_btn").get<host::Button>().interactable);
}

TEST_F(GoldVideos, AVideoAskedForBeforeAReloadPaysNothingInTheNextScene) {
  const int start = gold();
  run.click("Button_addGold");
  run.frames(12);
  run.click("adGold_btn");
  run.frames(1);
  // The reload comes one frame after the request, before the video can have loaded, so its answer
  // falls into the next scene.
  run.engine->reloadScene();
  // 10 s cover the load and the whole countdown. The balance is then looked up afresh, since the
  // objects of the first scene are gone.
  run.frames(10 * 30);
  EXPECT_EQ(gold(), start);
  EXPECT_FALSE(earnedOpen());
  EXPECT_EQ(run.failedLookups(), 0);
  // The new scene's buttons ask for their own videos, which pay once.
  watchOne();
  EXPECT_EQ(gold(), start + 15000);
}

// adReward02 is not wired in the shipped scene; here it joins it on an object of its own.
TEST(AdReward02, PaysEnergyForAWatchedVideoAndRestoresItsButtonWhenClosedEarly) {
  for (const std::string mode : {"watch", "close"}) {
    GameRun run(withAds(mode));
    run.load("scene-main");
    host::GameObject& holder = run.engine->scene().create("Ads2");
    // The component is made by its registered name and attached before any frames run, so it
    // starts up along with them.
    holder.addComponent(host::ClassRegistry::instance().find("adReward02")->make());
    run.frames(5);
    const float before = run.get<game::energy>("energy").energyF;
    run.click("Button_addEnergy");
    run.frames(12);
    // The scene's button does not lead to this component, so the click is sent to it as a message.
    // The panel is still opened by its real button, because the end of the video has to close it.
    run.send("/Ads2", "OnAdClicked");
    run.frames(1);
    EXPECT_FALSE(run.find("adEnergy_btn").get<host::Button>().interactable) << mode;
    EXPECT_TRUE(run.find("text_loadingE").get<host::Text>().enabled) << mode;
    run.frames(10 * 30);
    // The mode decides only the payment and the earned panel. The closed energy panel and the
    // restored button are expected in both modes.
    const bool paid = mode == "watch";
    EXPECT_EQ(run.get<game::energy>("energy").energyF, before + (paid ? 2000.0f : 0.0f)) << mode;
    EXPECT_EQ(run.find("Menu03").get<host::Animator>().getBool("addEnergy ok_open"), paid) << mode;
    EXPECT_FALSE(run.find("Menu03").get<host::Animator>().getBool("addEnergy_open")) << mode;
    EXPECT_TRUE(run.find("adEnergy_btn").get<host::Button>().interactable) << mode;
    EXPECT_FALSE(run.find("text_loadingE").get<host::Text>().enabled) << mode;
    EXPECT_EQ(run.failedLookups(), 0) << mode;
  }
}

TEST(AdRewardBasic, AWatchedVideoAddsFiftyPointsAndTheButtonComesBack) {
  GameRun run;
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "Points", "components": [{"type": "text", "text": "120"}]},
    {"name": "More", "components": [{"type": "button"}],
     "children": [{"name": "Text", "components": [{"type": "text", "text": "More Points"}]}]},
    {"name": "Basic", "components": [{"behaviour": "adRewardBasic", "fields": {"BtnReward": "/More", "TxtPoints": "/Points"}}]}]})");
  run.frames(1);
  run.send("Basic", "OnGetMorePointsClicked");
  run.frames(1);
  EXPECT_FALSE(run.find("More").get<host::Button>().interactable);
  EXPECT_EQ(run.find("More/Text").get<host::Text>().text, "Loading...");
  // 10 s cover loading and watching. The points are read from their text and written back with 50
  // added, so 120 becomes 170.
  run.frames(10 * 30);
  EXPECT_EQ(run.find("Points").get<host::Text>().text, "170");
  EXPECT_TRUE(run.find("More").get<host::Button>().interactable);
  EXPECT_EQ(run.find("More/Text").get<host::Text>().text, "More Points");
}

TEST(AdRewardBasic, PointsTextsThatAreNotWholeNumbersCountAsZero) {
  // Spaces around the number and a leading sign are accepted. Letters after the digits, a
  // fraction, an empty text and a number beyond the range of int each give 0, never a part of the
  // number such as 12.
  const struct {
    const char* text;
    int points;
  } cases[] = {{"120", 120}, {" 7 ", 7}, {"+3", 3},  {"-40", -40},
               {"12abc", 0}, {"", 0},    {"1.5", 0}, {"99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(game::adRewardBasic::pointsIn(c.text), c.points) << c.text;
}

}  // namespace
