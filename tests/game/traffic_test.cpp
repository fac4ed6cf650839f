// Traffic and scenery: the train and its zones, the spawners and vehicles, the tap reactions, the
// clouds, the sparks and the panel fit, on small scenes. The quake's state holders (the panel, the
// meter, Super shake, the automatic quake, the leaderboard) are plain fields the tests set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_wave.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "game/traffic/car_click.h"
#include "game/traffic/car_move.h"
#include "game/traffic/car_move_b.h"
#include "game/traffic/click.h"
#include "game/traffic/cloud_move.h"
#include "game/traffic/cloud_move02.h"
#include "game/traffic/new_car.h"
#include "game/traffic/new_car_b.h"
#include "game/traffic/resize.h"
#include "game/traffic/sparkle.h"
#include "game/traffic/train.h"
#include "game/traffic/train_score.h"
#include "game/traffic/truck_move.h"
#include "game/traffic/truck_move_b.h"
#include "host/animator.h"
#include "host/format.h"
#include "host/physics.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using host::Json;
using testing_support::GameRun;

// "Button sound" of the test scenes: records the sounds asked of it.
class TrafficTestSounds : public host::Behaviour {
 public:
  // Kept in the order of the calls, under the names the methods are registered with, so a test can
  // ask for a sound by the name the game uses.
  std::vector<std::string> played;
  int count(const std::string& sound) const {
    return static_cast<int>(std::count(played.begin(), played.end(), sound));
  }
  // The game's objects reach these methods by name, so the strings must stay exactly as the game
  // sends them. The methods themselves can be private, since the pointers are taken inside the
  // class.
  static void registerClass(host::ClassBuilder<TrafficTestSounds>& c) {
    c.method("sound_impact", &TrafficTestSounds::impact)
        .method("sound_welding", &TrafficTestSounds::welding)
        .method("sound_train_in", &TrafficTestSounds::trainIn)
        .method("sound_train_break", &TrafficTestSounds::trainBreak)
        .method("sound_train_crash", &TrafficTestSounds::trainCrash);
  }

 private:
  void impact() { played.push_back("sound_impact"); }
  void welding() { played.push_back("sound_welding"); }
  void trainIn() { played.push_back("sound_train_in"); }
  void trainBreak() { played.push_back("sound_train_break"); }
  void trainCrash() { played.push_back("sound_train_crash"); }
};
// A global whose constructor runs before the tests do; without it the behaviour
// "TrafficTestSounds" in the rig's JSON would name no known class.
const host::ClassRegistration<TrafficTestSounds> soundsRegistration("TrafficTestSounds");

// The colour a kick gives the lamp. It is compared exactly, so it is written as a division by 255
// and not as a rounded decimal.
const host::Color kKickRed{254.0f / 255, 30.0f / 255, 0, 1};

// The objects every traffic scene reaches: the camera, the buttons whose fields gate the taps, the
// leaderboard, the sound player and one lamp tagged "wave".
Json rig() {
  // The button and leaderboard objects come without components here; load() adds their behaviours
  // in code. The lamp starts white so that a change to red can be seen.
  return Json::parse(R"([
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "Button_wave"},
    {"name": "Canvas", "components": [{"type": "canvas"}], "children": [{"name": "Button_auto"}]},
    {"name": "LeaderBoardManager"},
    {"name": "Button sound", "components": [{"behaviour": "TrafficTestSounds"}]},
    {"name": "lamp", "tag": "wave", "position": [-8, 4, 0],
     "components": [{"type": "sprite", "shape": "circle", "size": [0.3, 0.3], "color": "#ffffff"}]}
  ])");
}

// A body that stays where it is put unless something pushes it.
Json floatingBody(const std::string& kind = "dynamic") {
  // Without gravity any speed a test finds comes from the game or from a collision, never from
  // falling.
  return {{"type", "body"}, {"bodyType", kind}, {"gravityScale", 0}, {"mass", 1}};
}

// The trigger key is written only when asked for; a plain box leaves it out and is solid.
Json box(float w, float h, bool trigger = false) {
  Json c = {{"type", "collider"}, {"shape", "box"}, {"size", {w, h}}};
  if (trigger) c["trigger"] = true;
  return c;
}

class TrafficTest : public ::testing::Test {
 protected:
  // Loads the rig plus `objects`, `templates` and `clips`, then gives the rig its state holders.
  void load(const Json& objects, const Json& templates = Json::array(), const Json& clips = Json::array()) {
    // The rig's objects come first and the test's own follow. The whole is turned into text and
    // parsed again, so it takes the same way in as a scene file.
    Json scene = {{"name", "traffic"}, {"clips", clips}, {"templates", templates}, {"objects", rig()}};
    for (const Json& o : objects) scene["objects"].push_back(o);
    run.loadJson(scene.dump());
    // The behaviours are added once the scene is loaded, and the pointers lead into that scene. A
    // second load() builds new ones and sets the pointers again, so a pointer copied before it
    // must not be used after it.
    ui = &run.find("Main Camera").add<game::UI>();
    meter = &run.find("Main Camera").add<game::shakeDegreeUI>();
    wave = &run.find("Button_wave").add<game::btn_wave>();
    autoQuake = &run.find("Button_auto").add<game::btn_auto>();
    board = &run.find("LeaderBoardManager").add<game::LeaderBoardManager>();
    sounds = &run.get<TrafficTestSounds>("Button sound");
  }

  // A hand-shaken quake at `level`, with or without Super shake.
  void quake(float level, int superShake) {
    // Leaves stopShake and autoEQing alone; a test that needs them sets them itself.
    meter->currentLevel = level;
    wave->waveCount = superShake;
  }

  // Makes a copy as the game would, from a template of the loaded scene. The copy's name gets
  // "(Clone)" added, which is how the tests look for it, and rotation is in degrees.
  host::GameObject& spawn(const std::string& templ, host::Vec3 at, float rotation = 0) {
    return run.engine->instantiate(host::ObjectRef(run.engine->scene().templateNamed(templ)), at, rotation);
  }
  // Answers null for an object that is not there, for the tests that expect something to be gone
  // or not to have come.
  host::GameObject* tryFind(const std::string& path) { return run.engine->tryFind(path); }
  int tagged(const std::string& tag) { return static_cast<int>(run.engine->scene().findWithTag(tag).size()); }
  // Compares for exact equality, so a lamp on its way from white to red would not count.
  bool lampIsRed() { return run.get<host::SpriteRenderer>("lamp").tint == kKickRed; }

  GameRun run;
  // These are null until load() has run. The plain fixture does not call it: the cloud, spark and
  // panel tests load their own small scenes.
  game::UI* ui = nullptr;
  game::shakeDegreeUI* meter = nullptr;
  game::btn_wave* wave = nullptr;
  game::btn_auto* autoQuake = nullptr;
  game::LeaderBoardManager* board = nullptr;
  TrafficTestSounds* sounds = nullptr;
};

// ---- the train ----

// A train of four floating cars (train-01 in front, train-04 pushed at the back), the controller
// with its start point and its own collider, two bridge pieces and the three zones.
Json trainTemplate(const std::string& pushedKind = "dynamic") {
  Json t = {{"name", "TrainGroup"}, {"children", Json::array()}};
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "train-0" + std::to_string(i);
    // The cars stand at x = 4 - 2i, so 2, 0, -2 and -4 within the group. The group starts at -4,
    // which puts the last car at -8 in the world. pushedKind applies to that last car alone.
    Json car = {{"name", name},
                {"tag", "train"},
                {"position", {4.0f - 2.0f * static_cast<float>(i), 0}},
                {"components", {floatingBody(i == 4 ? pushedKind : "dynamic"), box(1.6f, 0.6f)}}};
    // Only the front car scores and takes presses here, so the tests for those use train-01 and
    // keep the others for comparison. The score's text is found by a path that starts at the car
    // itself.
    if (i == 1) {
      car["components"].push_back(
          {{"behaviour", "trainScore"}, {"fields", {{"thisScore", 5}, {"scoreText", "./scoreObject/Text"}}}});
      car["components"].push_back({{"behaviour", "train_click"}, {"fields", {{"rockFx", "template:rock"}}}});
      car["children"] = Json::parse(R"([{"name": "scoreObject",
        "components": [{"type": "animator", "params": {"popup": "trigger", "getScore": false},
                        "layers": [{"name": "badge", "states": [{"name": "hidden"}]}]}],
        "children": [{"name": "Text", "components": [{"type": "text", "text": ""}]}]}])");
    }
    t["children"].push_back(car);
  }
  return t;
}

// The start point is a child at (-4, 3) of a controller at (0, -3), so trains appear at (-4, 0).
// The zones lie far up and to the left, out of the train's way; tests carry objects into them. The
// crate has a body but no train tag, and checks that the crash zone tells the two apart.
Json trainWorld() {
  return Json::parse(R"([
    {"name": "TrainGroup", "position": [0, -3, 0], "components": [
      {"type": "collider", "shape": "box", "size": [4, 0.2]},
      {"behaviour": "train", "fields": {"TrainInst": "template:TrainGroup", "trainPosition": "TrainGroup/start"}}],
     "children": [{"name": "start", "position": [-4, 3, 0]}]},
    {"name": "bridge-1", "tag": "bridge", "position": [-1, -3, 0],
     "components": [{"type": "body", "bodyType": "static"}, {"type": "collider", "shape": "box", "size": [2, 0.3]}]},
    {"name": "bridge-2", "tag": "bridge", "position": [1, -3, 0],
     "components": [{"type": "body", "bodyType": "static"}, {"type": "collider", "shape": "box", "size": [2, 0.3]}]},
    {"name": "brakeZone", "position": [-30, 20, 0], "components": [
      {"type": "collider", "shape": "box", "size": [1, 1], "trigger": true}, {"behaviour": "train_break"}]},
    {"name": "arrivalZone", "position": [-40, 20, 0], "components": [
      {"type": "collider", "shape": "box", "size": [1, 1], "trigger": true}, {"behaviour": "train_in"}]},
    {"name": "crashZone", "position": [-50, 20, 0], "components": [
      {"type": "collider", "shape": "box", "size": [1, 1], "trigger": true}, {"behaviour": "train_crash"}]},
    {"name": "crate", "position": [0, 20, 0], "components": [
      {"type": "body", "bodyType": "dynamic", "gravityScale": 0}, {"type": "collider", "shape": "box", "size": [0.5, 0.5]}]}
  ])");
}

// An empty object is enough: the tests only ask whether a copy of it appeared.
Json rockTemplate() {
  return {{"name", "rock"}};
}

class TrainTest : public TrafficTest {
 protected:
  void SetUp() override { load(trainWorld(), {trainTemplate(), rockTemplate()}); }
  game::train& controller() { return run.get<game::train>("TrainGroup"); }
  // Moves an object into a zone and lets the physics report the overlap.
  void enter(const std::string& object, const std::string& zone) {
    // The overlap is found in the physics step, hence the frame. The object stays in the zone
    // afterwards, so to enter the same zone again it first has to be moved out.
    run.find(object).setPosition(run.find(zone).position());
    run.frames(1);
  }
};

TEST_F(TrainTest, ATrainWaitsAtTheStartPointAndStartsOnTheDrawOfSixtySix) {
  host::GameObject& copy = run.find("TrainGroup(Clone)");
  // The controller's y of -3 plus the start point's own 3 gives 0.
  EXPECT_FLOAT_EQ(copy.position().x, -4);
  EXPECT_FLOAT_EQ(copy.position().y, 0);

  // The controller draws once a frame; a copy of the generator tells which frame draws 66.
  host::Random probe = run.engine->random;
  int frame = 0;
  // The copied generator draws first and the frame follows, so both stay in step. When the copy
  // draws 66 the loop ends before that frame has run, and the frame after the loop is the one that
  // must start the train. This holds as long as nothing else in the scene draws from the engine's
  // generator. The limit of 5000 keeps a generator without a 66 from hanging the test.
  for (; frame < 5000 && probe.range(0, game::train::kStartChances) != game::train::kStartDraw; ++frame) {
    run.frames(1);
    ASSERT_FALSE(controller().trainRun) << "frame " << frame;
  }
  ASSERT_LT(frame, 5000);
  run.frames(1);
  EXPECT_TRUE(controller().trainRun);
}

TEST_F(TrainTest, AStoppedTrainNeverStartsAgain) {
  controller().trainStop = true;
  host::Random probe = run.engine->random;
  // Counts the frames on which a train that was not stopped would have started. Without at least
  // one the test would pass without having tried anything.
  int draws66 = 0;
  for (int i = 0; i < 3000; ++i) {
    draws66 += probe.range(0, game::train::kStartChances) == game::train::kStartDraw;
    run.frames(1);
  }
  ASSERT_GT(draws66, 0);
  EXPECT_FALSE(controller().trainRun);
}

// A frame of 0.19 s gives 50 x 0.19 = 9.5. At 0.2 s the result is exactly 10, which is still
// allowed; the fall back to 2 begins above it.
TEST(TrainFormula, ThePushFactorIsFiftyTimesTheFrameTimeAndTwoPastTen) {
  EXPECT_FLOAT_EQ(game::train::frameTimeFactor(1.0f / 50), 1);
  EXPECT_FLOAT_EQ(game::train::frameTimeFactor(0.19f), 9.5f);
  EXPECT_FLOAT_EQ(game::train::frameTimeFactor(0.2f), 10);
  EXPECT_FLOAT_EQ(game::train::frameTimeFactor(0.25f), 2);  // 12.5 would exceed 10
}

// The second argument of frames() is the frame's length in seconds. The push is put on train-04 at
// the back and moves it to the right, while the front car must gain no upward or downward speed
// from it.
TEST_F(TrainTest, ARunningTrainIsPushedFromItsLastCarWithTheFrameFactor) {
  controller().trainRun = true;
  run.frames(1, 0.19f);
  EXPECT_FLOAT_EQ(controller().fixRate, 9.5f);
  run.frames(1, 0.25f);
  EXPECT_FLOAT_EQ(controller().fixRate, 2);
  run.frames(3);
  EXPECT_GT(run.find("train-04").get<host::Body2D>().velocity().x, 0);
  EXPECT_FLOAT_EQ(run.find("train-01").get<host::Body2D>().velocity().y, 0);
}

TEST_F(TrainTest, ATrainWhoseLastCarPassesTwelveIsReplacedAtTheStartPoint) {
  struct Case {
    float x;
    bool replaced;
  };
  // The limit itself does not count: at 12 the train stays, at 12.01 it is replaced. Each case
  // loads its world anew, since the first one leaves a moved train behind.
  for (const Case c : {Case{12, false}, Case{12.01f, true}}) {
    // The pushed car is kinematic here, so that the push cannot move it off the tested place.
    load(trainWorld(), {trainTemplate("kinematic"), rockTemplate()});
    // The new train has the same name as the old one, so the two can be told apart by id alone.
    const uint64_t old = run.find("TrainGroup(Clone)").id();
    // Set to true so that the replacement can be seen to clear it: a new train waits for its own
    // draw.
    controller().trainRun = true;
    run.find("train-04").setPosition({c.x, 0, 0});
    run.frames(1);
    EXPECT_EQ(run.find("TrainGroup(Clone)").id() != old, c.replaced) << c.x;
    EXPECT_EQ(controller().trainRun, !c.replaced) << c.x;
    // A new train's last car stands at -8, the start point's -4 plus its own -4.
    EXPECT_FLOAT_EQ(run.find("train-04").position().x, c.replaced ? -8 : c.x) << c.x;
  }
}

// When the bridge goes, the controller's own collider must go too, or the train would still have
// something to stand on. The pieces turn from static to dynamic, and since they keep their normal
// gravity ten frames are enough to see them sink below -3.
TEST_F(TrainTest, TheBridgeHoldsAtMagnitudeThreeAndGivesWayAtFour) {
  ui->maxEQ = 3;
  run.frames(2);
  EXPECT_FALSE(controller().shakeBridge);
  EXPECT_TRUE(run.find("TrainGroup").get<host::Collider2D>().isEnabled());
  EXPECT_EQ(run.find("bridge-1").get<host::Body2D>().bodyType(), host::Body2D::Type::Static);

  ui->maxEQ = 4;
  run.frames(1);
  EXPECT_TRUE(controller().shakeBridge);
  EXPECT_FALSE(run.find("TrainGroup").get<host::Collider2D>().isEnabled());
  for (const char* piece : {"bridge-1", "bridge-2"})
    EXPECT_EQ(run.find(piece).get<host::Body2D>().bodyType(), host::Body2D::Type::Dynamic) << piece;
  run.frames(10);
  EXPECT_LT(run.find("bridge-1").position().y, -3);
}

// The zone needs two things together: the front car and a maxEQ of at least 5. The steps take away
// the magnitude first, then the front car, and last give both.
TEST_F(TrainTest, TheBrakeZoneStopsTheFrontCarFromMagnitudeFiveOnly) {
  ui->maxEQ = 4;
  controller().trainRun = true;
  enter("train-01", "brakeZone");
  EXPECT_FALSE(controller().trainStop);
  EXPECT_TRUE(controller().trainRun);
  EXPECT_EQ(sounds->count("sound_train_break"), 0);

  // Takes the front car out of the zone and lets a frame pass, so that its next arrival is
  // reported as a new overlap.
  run.find("train-01").setPosition({0, 10, 0});
  run.frames(1);
  ui->maxEQ = 5;
  enter("train-02", "brakeZone");
  EXPECT_FALSE(controller().trainStop) << "only the front car brakes the train";

  enter("train-01", "brakeZone");
  EXPECT_TRUE(controller().trainStop);
  EXPECT_FALSE(controller().trainRun);
  EXPECT_EQ(sounds->count("sound_train_break"), 1);
  // The stop is not abrupt: the car gets a drag of 3, which slows it over the following frames.
  EXPECT_FLOAT_EQ(run.find("train-01").get<host::Body2D>().drag(), 3);
}

// Each zone first gets an object it must ignore, the second car for the arrival and the crate for
// the crash, and the empty list shows that neither made a sound.
TEST_F(TrainTest, TheArrivalZoneHearsTheFrontCarAndTheCrashZoneAnyTrainCar) {
  enter("train-02", "arrivalZone");
  enter("crate", "crashZone");
  EXPECT_TRUE(sounds->played.empty());
  enter("train-01", "arrivalZone");
  EXPECT_EQ(sounds->count("sound_train_in"), 1);
  enter("train-03", "crashZone");
  EXPECT_EQ(sounds->count("sound_train_crash"), 1);
}

TEST_F(TrainTest, ACarScoresOnceWhenItFallsBelowTheDeck) {
  board->playerScore = 100;
  host::GameObject& car = run.find("train-01");
  // The limit is -3.6 and lies on the side that does not score; a hundredth lower does.
  car.setPosition({0, -3.6f, 0});
  run.frames(1);
  auto& score = car.get<game::trainScore>();
  EXPECT_FALSE(score.scoreAdded);
  EXPECT_EQ(board->playerScore, 100);

  car.setPosition({0, -3.61f, 0});
  run.frames(1);
  EXPECT_TRUE(score.scoreAdded);
  // The 5 is the thisScore given in the template, added to the 100 set above and shown as "+5".
  EXPECT_EQ(board->playerScore, 105);
  EXPECT_EQ(run.get<host::Text>("train-01/scoreObject/Text").text, "+5");
  EXPECT_EQ(car.findChild("scoreObject").get<host::Animator>().params.at("popup").value, 1);

  // The car is still below the deck for three more frames; scoreAdded has to keep it from scoring
  // in each of them.
  car.setPosition({0, -8, 0});
  run.frames(3);
  EXPECT_EQ(board->playerScore, 105);
}

// The removal belongs to the car that carries trainScore. The controller does not replace the
// train here, because its last car is still far from 12.
TEST_F(TrainTest, AScoringCarPastTwelveIsRemoved) {
  run.find("train-01").setPosition({12, 0, 0});
  run.frames(1);
  ASSERT_NE(tryFind("train-01"), nullptr);
  run.find("train-01").setPosition({12.01f, 0, 0});
  run.frames(1);
  EXPECT_EQ(tryFind("train-01"), nullptr);
  EXPECT_NE(tryFind("train-02"), nullptr);
}

// A quake as a press meets it: its level, Super shake, whether the shaking has stopped or runs by
// itself, and whether a press kicks (for the scenery, `stopped` is unused).
struct KickCase {
  // A quake needs a level above 2, so the cases use 2 for none and 3 for one.
  float level;
  int superShake;
  bool stopped, automatic, kicks;
};
// googletest finds this by its name and argument type and prints these words for a case; without
// it a failure would show the struct's raw bytes.
void PrintTo(const KickCase& c, std::ostream* os) {
  *os << "level " << c.level << " Super shake " << c.superShake << (c.stopped ? " stopped" : "")
      << (c.automatic ? " automatic" : "");
}
// Each of the first three rows lacks one condition: Super shake, a level above 2, and a quake that
// has not stopped. The last two have them all and show that for trains and vehicles an automatic
// quake serves as well as a hand-shaken one.
const KickCase kKickCases[] = {{3, 0, false, false, false},
                               {2, 1, false, false, false},
                               {3, 1, true, false, false},
                               {3, 1, false, true, true},
                               {3, 1, false, false, true}};

// The fixture is already a Test, so only the parameter part of googletest is added to it.
class TrainKickTest : public TrainTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(TrainKickTest, APressOnATrainCarKicksOnlyWithSuperShakeDuringAQuake) {
  const KickCase& c = GetParam();
  quake(c.level, c.superShake);
  meter->stopShake = c.stopped;
  autoQuake->autoEQing = c.automatic;
  // The train is set running so that a kick has something to stop.
  controller().trainRun = true;
  run.click("train-01");
  run.frames(1);
  const std::string what = "level " + host::formatNumber(c.level) + " Super shake " +
                           std::to_string(c.superShake) + (c.stopped ? " stopped" : "") +
                           (c.automatic ? " automatic" : "");
  EXPECT_EQ(sounds->count("sound_impact"), c.kicks ? 1 : 0) << what;
  EXPECT_EQ(tryFind("rock(Clone)") != nullptr, c.kicks) << what;
  EXPECT_EQ(lampIsRed(), c.kicks) << what;
  EXPECT_EQ(sounds->count("sound_train_break"), c.kicks ? 1 : 0) << what;
  EXPECT_EQ(controller().trainRun, !c.kicks) << what;
  // A kick ends the run without setting trainStop, unlike the brake zone. Since trainStop is what
  // bars a later start, a kicked train is not barred from one.
  EXPECT_FALSE(controller().trainStop) << what;
  // Nothing else in this world turns the front car, so any spin at all comes from the kick.
  const float spin = run.find("train-01").get<host::Body2D>().angularVelocity();
  EXPECT_EQ(spin != 0, c.kicks) << what;
}
INSTANTIATE_TEST_SUITE_P(Cases, TrainKickTest, ::testing::ValuesIn(kKickCases));

// ---- the road ----

Json vehicle(const std::string& name, const std::string& cls, const std::string& tag = "cars",
             bool carsRun = true) {
  // carsRun is passed through to the behaviour: with false the vehicle is made standing, so that a
  // test can place it at an exact spot and find it there a frame later.
  return {{"name", name},
          {"tag", tag},
          {"components",
           {floatingBody(),
            box(1.6f, 0.6f),
            {{"behaviour", cls}, {"fields", {{"rockFx", "template:rock"}, {"carsRun", carsRun}}}}}}};
}

// The cars carry the tag "cars" and the trucks do not, so tests can count or hit one kind by tag.
// The parked pair uses the cars' classes but does not drive.
Json roadTemplates() {
  return {vehicle("car", "car_move"),
          vehicle("carB", "car_moveB"),
          vehicle("truck", "truck_move", "Untagged"),
          vehicle("truckB", "truck_moveB", "Untagged"),
          vehicle("parked", "car_move", "cars", false),
          vehicle("parkedB", "car_moveB", "cars", false),
          rockTemplate()};
}

// Vehicles of CarsA start on the right at 11 and drive left; those of CarsB start at -11 and drive
// right. The spawners' own colliders are moved 20 down, out of the way. The bollard has the cars'
// tag and a fixed body, which makes it something a truck can run into at a known place.
Json roadWorld() {
  return Json::parse(R"([
    {"name": "CarsA", "position": [0, -2.45, 0], "components": [
      {"type": "collider", "shape": "box", "size": [28, 0.1], "offset": [0, -20]},
      {"behaviour": "new_car", "fields": {"cars": ["template:car", "template:truck"], "startcarpos": ["CarsA/start"]}}],
     "children": [{"name": "start", "position": [11, 0, 0]}]},
    {"name": "CarsB", "position": [0, -2.95, 0], "components": [
      {"type": "collider", "shape": "box", "size": [28, 0.1], "offset": [0, -20]},
      {"behaviour": "new_CarB", "fields": {"cars": ["template:carB", "template:truckB"], "startcarpos": ["CarsB/start"]}}],
     "children": [{"name": "start", "position": [-11, 0, 0]}]},
    {"name": "bollard", "tag": "cars", "position": [-3, 6, 0], "components": [
      {"type": "body", "bodyType": "static"}, {"type": "collider", "shape": "box", "size": [0.4, 1]}]},
    {"name": "van", "position": [4, 4, 0], "components": [
      {"type": "body", "bodyType": "dynamic", "gravityScale": 0, "mass": 10},
      {"type": "collider", "shape": "box", "size": [1.4, 0.7]}, {"behaviour": "carClick"}]}
  ])");
}

class RoadTest : public TrafficTest {
 protected:
  void SetUp() override {
    load(roadWorld(), roadTemplates());
    ui->maxEQ = 8;  // no traffic of the spawners' own while a test drives its vehicles
  }
  game::new_car& carsA() { return run.get<game::new_car>("CarsA"); }
  game::new_CarB& carsB() { return run.get<game::new_CarB>("CarsB"); }
};

TEST_F(RoadTest, NoVehicleComesOnceMagnitudeEightWasShownAndTrafficFlowsBelowIt) {
  // The spawners are called directly, so no waiting is needed. No frame runs in between, so no
  // vehicle can drive off and lower a count.
  for (int i = 0; i < 60; ++i) carsA().Inst_cars(), carsB().Inst_cars();
  EXPECT_EQ(carsA().CarsNumberA, 0);
  EXPECT_EQ(carsB().CarsNumber, 0);
  EXPECT_EQ(tagged("cars"), 1);  // the bollard

  ui->maxEQ = 7;
  for (int i = 0; i < 60; ++i) carsA().Inst_cars(), carsB().Inst_cars();
  EXPECT_GT(carsA().CarsNumberA, 0);
  EXPECT_GT(carsB().CarsNumber, 0);
}

TEST_F(RoadTest, TheSpawnersCapTheirVehiclesAtNineOrThreeWhileTheFrameRateIsLow) {
  ui->maxEQ = 0;
  struct Case {
    float avgFPS;
    int cap;
  };
  // The border lies between an average of 11, which allows three vehicles, and 12, which allows
  // nine.
  for (const Case c : {Case{11, 3}, Case{12, 9}, Case{30, 9}}) {
    meter->avgFPS = c.avgFPS;
    // The counts are put back by hand while the vehicles of the case before stay in the scene; the
    // spawners go by these fields and not by what is on the road.
    carsA().CarsNumberA = 0;
    carsB().CarsNumber = 0;
    // Far more calls than either cap, so the count must reach the cap and then hold there.
    for (int i = 0; i < 200; ++i) carsA().Inst_cars(), carsB().Inst_cars();
    EXPECT_EQ(carsA().CarsNumberA, c.cap) << "avgFPS " << c.avgFPS;
    EXPECT_EQ(carsB().CarsNumber, c.cap) << "avgFPS " << c.avgFPS;
  }
}

TEST_F(RoadTest, CarsAStartsVehiclesUpToPointSevenRightOfItsSpawnPointAndCarsBOnIt) {
  ui->maxEQ = 0;
  for (int i = 0; i < 40; ++i) carsA().Inst_cars(), carsB().Inst_cars();
  // The range below also accepts vehicles that stand exactly on the point. This makes sure at
  // least one was really moved, with 0.01 left for rounding.
  bool sawOffset = false;
  for (host::GameObject* o : run.engine->scene().allObjects()) {
    const host::Vec3 at = o->position();
    if (o->name() == "car(Clone)" || o->name() == "truck(Clone)") {
      EXPECT_GE(at.x, 11);
      EXPECT_LE(at.x, 11.7f);
      EXPECT_FLOAT_EQ(at.y, -2.45f);
      sawOffset |= at.x > 11.01f;
    } else if (o->name() == "carB(Clone)" || o->name() == "truckB(Clone)") {
      EXPECT_FLOAT_EQ(at.x, -11);
      EXPECT_FLOAT_EQ(at.y, -2.95f);
    }
  }
  EXPECT_TRUE(sawOffset);
}

TEST_F(RoadTest, ATiltBeyondTheLimitEitherWayEndsTheDrive) {
  struct Case {
    const char* templ;
    float direction, angle;
    bool drives;
  };
  // The limit is 10 degrees for the classes that drive left and 20 for those that drive right, the
  // same for cars and trucks, and the limit itself still drives. Direction is the sign of the
  // speed along x.
  const Case cases[] = {{"car", -1, 10, true},   {"car", -1, 10.5f, false},   {"car", -1, -10.5f, false},
                        {"car", -1, -10, true},  {"truck", -1, 10.5f, false}, {"truck", -1, 10, true},
                        {"carB", 1, 20, true},   {"carB", 1, 20.5f, false},   {"carB", 1, -20.5f, false},
                        {"truckB", 1, 20, true}, {"truckB", 1, -20.5f, false}};
  for (const Case& c : cases) {
    host::GameObject& v = spawn(c.templ, {0, 0, 0}, c.angle);
    run.frames(1);
    // Asking for the base class Vehicle finds the driving part of all four kinds, so one loop can
    // check them.
    const auto& drive = v.get<game::Vehicle>();
    const std::string what = std::string(c.templ) + " at " + host::formatNumber(c.angle);
    EXPECT_EQ(drive.carsRun, c.drives) << what;
    // Beyond the limit the speed is 0 after a single frame, with no slow braking as after a
    // collision.
    EXPECT_FLOAT_EQ(drive.speed, c.drives ? 2.5f : 0) << what;
    EXPECT_FLOAT_EQ(v.get<host::Body2D>().velocity().x, c.drives ? c.direction * 2.5f : 0) << what;
    // Every case uses the origin, where a vehicle left behind would collide with the next.
    run.engine->destroy(v);
    run.frames(1);
  }
}

TEST_F(RoadTest, ATruckThatRunsIntoACarBrakesToAStop) {
  // The truck's front is at -0.5 - 0.8 = -1.3 and the bollard's near side at -2.8, so it has 1.5
  // to drive before it hits. Thirty frames cover that and still leave some speed to watch.
  host::GameObject& truck = spawn("truck", {-0.5f, 6, 0});
  run.frames(30);
  auto& drive = truck.get<game::truck_move>();
  ASSERT_FALSE(drive.carsRun);
  EXPECT_GT(drive.speed, 0);
  const float before = drive.speed;
  run.frames(5);
  // Braking takes 0.02 from the speed each frame, so five frames take 0.1, but not below 0.
  EXPECT_NEAR(drive.speed, std::max(before - 5 * 0.02f, 0.0f), 1e-4f);
  EXPECT_NEAR(truck.get<host::Body2D>().velocity().x, -drive.speed, 1e-4f);
  // From the full 2.5 the stop takes 2.5 / 0.02 = 125 frames, so 200 are plenty.
  run.frames(200);
  EXPECT_FLOAT_EQ(drive.speed, 0);
}

// With carsRun false a car no longer writes its velocity, so the -1 set here survives the frame. A
// truck goes on writing it while it brakes: after one frame its speed is 2.5 - 0.02 = 2.48.
TEST_F(RoadTest, AStoppedCarIsLeftToThePhysicsAndAStoppedTruckRollsToAHalt) {
  host::GameObject& car = spawn("car", {0, 0, 0});
  car.get<game::car_move>().carsRun = false;
  car.get<host::Body2D>().setVelocity({-1, 0});
  host::GameObject& truck = spawn("truckB", {0, 3, 0});
  truck.get<game::truck_moveB>().carsRun = false;
  run.frames(1);
  EXPECT_FLOAT_EQ(car.get<host::Body2D>().velocity().x, -1);
  EXPECT_FLOAT_EQ(truck.get<game::truck_moveB>().speed, 2.48f);
  EXPECT_FLOAT_EQ(truck.get<host::Body2D>().velocity().x, 2.48f);
}

TEST_F(RoadTest, AVehicleIsRemovedPastTheScreenEdgeOrBelowFifteenAndItsSpawnerCountDrops) {
  struct Case {
    const char* templ;
    host::Vec3 at;
    bool removed;
  };
  // Only the edge a vehicle drives towards removes it: -14 for the kind that goes left, 14 for the
  // kind that goes right. That is why the last row stays at -14.01. Below -15 both kinds go, and
  // the limits themselves do not count.
  const Case cases[] = {{"parked", {0, -15, 0}, false},     {"parked", {0, -15.01f, 0}, true},
                        {"parked", {-14, 0, 0}, false},     {"parked", {-14.01f, 0, 0}, true},
                        {"parkedB", {14, 0, 0}, false},     {"parkedB", {14.01f, 0, 0}, true},
                        {"parkedB", {0, -15.01f, 0}, true}, {"parkedB", {-14.01f, 0, 0}, false}};
  for (const Case& c : cases) {
    // Both counts start at 4, so a removal has to leave 3 with the vehicle's own spawner and 4
    // with the other. No new vehicle disturbs them, as maxEQ is 8.
    carsA().CarsNumberA = 4;
    carsB().CarsNumber = 4;
    host::GameObject& v = spawn(c.templ, c.at);
    run.frames(2);
    const bool a = std::string(c.templ) == "parked";
    const std::string what =
        std::string(c.templ) + " at " + host::formatNumber(c.at.x) + ", " + host::formatNumber(c.at.y);
    EXPECT_EQ(tryFind(std::string(c.templ) + "(Clone)") == nullptr, c.removed) << what;
    EXPECT_EQ(a ? carsA().CarsNumberA : carsB().CarsNumber, c.removed ? 3 : 4) << what;
    EXPECT_EQ(a ? carsB().CarsNumber : carsA().CarsNumberA, 4) << what;
    // A removed vehicle no longer exists and v must not be touched; one that stayed is cleared
    // away before the next case.
    if (!c.removed) run.engine->destroy(v);
    run.frames(1);
  }
}

class RoadKickTest : public RoadTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(RoadKickTest, APressOnAVehicleKicksOnlyWithSuperShakeDuringAQuake) {
  const KickCase& c = GetParam();
  quake(c.level, c.superShake);
  meter->stopShake = c.stopped;
  autoQuake->autoEQing = c.automatic;
  host::GameObject& truck = spawn("truckB", {0, 0, 0});
  // One frame of driving gives the truck its speed, so that the 0 checked below can only come from
  // the kick.
  run.frames(1);
  run.click("truckB(Clone)");
  run.frames(1);
  const std::string what = "level " + host::formatNumber(c.level) + " Super shake " +
                           std::to_string(c.superShake) + (c.stopped ? " stopped" : "") +
                           (c.automatic ? " automatic" : "");
  EXPECT_EQ(truck.get<game::truck_moveB>().speed == 0, c.kicks) << what;
  EXPECT_EQ(sounds->count("sound_impact"), c.kicks ? 1 : 0) << what;
  EXPECT_EQ(tryFind("rock(Clone)") != nullptr, c.kicks) << what;
  EXPECT_EQ(lampIsRed(), c.kicks) << what;
  // The truck was placed level and has met nothing, so without a kick it has no spin.
  EXPECT_EQ(truck.get<host::Body2D>().angularVelocity() != 0, c.kicks) << what;
}
INSTANTIATE_TEST_SUITE_P(Cases, RoadKickTest, ::testing::ValuesIn(kKickCases));

TEST_F(RoadTest, CarClickBouncesDuringAnyQuakeWithoutSuperShakeOrSound) {
  auto& van = run.find("van").get<host::Body2D>();
  // Level 2 is no quake, so the first press must leave the van standing.
  quake(2, 0);
  run.click("van");
  run.frames(1);
  EXPECT_FLOAT_EQ(van.velocity().x, 0);
  EXPECT_FLOAT_EQ(van.velocity().y, 0);

  // Now a quake, automatic and without Super shake. The van has to jump but not turn, and the lamp
  // goes red as after a kick. The sound and the stone, which kicks of other vehicles bring, must
  // stay away.
  autoQuake->autoEQing = true;
  quake(3, 0);
  run.click("van");
  run.frames(1);
  EXPECT_NE(van.velocity().y, 0);
  EXPECT_FLOAT_EQ(van.angularVelocity(), 0);
  EXPECT_TRUE(lampIsRed());
  EXPECT_TRUE(sounds->played.empty());
  EXPECT_EQ(tryFind("rock(Clone)"), nullptr);
}

// ---- taps on the ground and the scenery ----

Json tapWorld() {
  // The scenery's parts are two stones with bodies and, between them, a label without one, so a
  // kick has to pass over the label and still reach the second stone. A maskBits of 0 keeps the
  // colliders from touching anything, so the stones move through the kick alone.
  return Json::parse(R"([
    {"name": "taps", "components": [{"behaviour": "Click", "fields": {"clickwave": "template:ripple"}}]},
    {"name": "rocks", "position": [6, 3, 0], "components": [
      {"type": "sprite", "shape": "rect", "size": [2, 2], "color": "#00000000", "order": 50},
      {"type": "collider", "shape": "box", "size": [2, 2], "categoryBits": 32768, "maskBits": 0},
      {"behaviour": "shake_click", "fields": {"rockFx": "template:rock"}}],
     "children": [
      {"name": "stone-1", "position": [-0.5, 0, 0], "components": [
        {"type": "body", "bodyType": "dynamic", "gravityScale": 0, "mass": 1},
        {"type": "collider", "shape": "box", "size": [0.4, 0.4], "maskBits": 0}]},
      {"name": "label"},
      {"name": "stone-2", "position": [0.5, 0, 0], "components": [
        {"type": "body", "bodyType": "dynamic", "gravityScale": 0, "mass": 1},
        {"type": "collider", "shape": "box", "size": [0.4, 0.4], "maskBits": 0}]}]}
  ])");
}

Json rippleTemplate() {
  // The animator starts in its one state, which plays the clip "ripple" and through it calls the
  // event.
  return Json::parse(R"({"name": "ripple", "components": [{"behaviour": "Cwave"},
    {"type": "animator", "layers": [{"name": "ring", "states": [{"name": "spread", "clip": "ripple"}]}]}]})");
}

Json rippleClip() {
  // The clip moves nothing; it is there for the event at its end. The method name must match the
  // one Cwave answers to, letter for letter.
  return Json::parse(R"([{"name": "ripple", "length": 0.5, "tracks": [],
    "events": [{"time": 0.5, "method": "destory"}]}])");
}

class TapTest : public TrafficTest {
 protected:
  // Unlike the train and road worlds this one needs a clip as well, which goes in as the third
  // argument.
  void SetUp() override { load(tapWorld(), {rippleTemplate(), rockTemplate()}, rippleClip()); }
};

struct TapCase {
  float level;
  int superShake;
  bool stopped, automatic;
  // Sound and ripple are kept apart, since a tap without Super shake brings the first but not the
  // second.
  int impacts;
  bool ripple;
};
// Names the case in a failure's output, as for KickCase.
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << "level " << c.level << " Super shake " << c.superShake << (c.stopped ? " stopped" : "")
      << (c.automatic ? " automatic" : "");
}
class TapReleaseTest : public TapTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapReleaseTest, AReleaseDuringAHandShakenQuakePlaysTheImpactAndWithSuperShakeSpreadsARipple) {
  const TapCase& c = GetParam();
  quake(c.level, c.superShake);
  meter->stopShake = c.stopped;
  autoQuake->autoEQing = c.automatic;
  // The middle of the screen. The camera looks at the origin, so the ripple is expected there, and
  // at depth 0 although the camera itself stands at -15.48.
  run.tap(640, 360);
  run.frames(1);
  const std::string what = "level " + host::formatNumber(c.level) + " Super shake " +
                           std::to_string(c.superShake) + (c.stopped ? " stopped" : "") +
                           (c.automatic ? " automatic" : "");
  EXPECT_EQ(sounds->count("sound_impact"), c.impacts) << what;
  // A tap that spreads a ripple also strengthens the quake by kSuperTapStep; an impact without a
  // ripple leaves the level as it was.
  EXPECT_FLOAT_EQ(meter->currentLevel, c.level + (c.ripple ? game::Click::kSuperTapStep : 0)) << what;
  host::GameObject* ripple = tryFind("ripple(Clone)");
  // Asserted and not merely expected, because the position is read through this pointer.
  ASSERT_EQ(ripple != nullptr, c.ripple) << what;
  if (ripple) {
    EXPECT_NEAR(ripple->position().x, 0, 1e-4f);
    EXPECT_NEAR(ripple->position().y, 0, 1e-4f);
    EXPECT_NEAR(ripple->position().z, 0, 1e-4f);
  }
}
// The first three rows rule out a quake too weak, one that has stopped and one that runs by
// itself: no sound even with Super shake. The last two differ in Super shake alone, which adds the
// ripple to the impact.
INSTANTIATE_TEST_SUITE_P(Cases, TapReleaseTest,
                         ::testing::Values(TapCase{2, 1, false, false, 0, false},
                                           TapCase{3, 1, true, false, 0, false},
                                           TapCase{3, 1, false, true, 0, false},
                                           TapCase{3, 0, false, false, 1, false},
                                           TapCase{3, 1, false, false, 1, true}));

// The ripple is first shown to exist, or its absence later would mean nothing. Its clip calls the
// removal after 0.5 s, and the twenty frames last longer than that.
TEST_F(TapTest, TheRippleRemovesItselfWhenItsAnimationEnds) {
  quake(3, 1);
  run.tap(300, 200);
  run.frames(1);
  ASSERT_NE(tryFind("ripple(Clone)"), nullptr);
  run.frames(20);
  EXPECT_EQ(tryFind("ripple(Clone)"), nullptr);
}

class SceneryKickTest : public TapTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(SceneryKickTest, APressOnTheSceneryKicksEveryPartOnlyWithSuperShakeInAHandShakenQuake) {
  const KickCase& c = GetParam();
  quake(c.level, c.superShake);
  autoQuake->autoEQing = c.automatic;
  run.click("rocks");
  run.frames(1);
  const std::string what = "level " + host::formatNumber(c.level) + " Super shake " +
                           std::to_string(c.superShake) + (c.automatic ? " automatic" : "");
  // Both stones are checked because they lie on either side of the label that has no body.
  for (const char* stone : {"rocks/stone-1", "rocks/stone-2"}) {
    const host::Vec2 v = run.find(stone).get<host::Body2D>().velocity();
    EXPECT_EQ(v.x != 0 || v.y != 0, c.kicks) << what << " " << stone;
  }
  EXPECT_EQ(tryFind("rock(Clone)") != nullptr, c.kicks) << what;
  EXPECT_EQ(lampIsRed(), c.kicks) << what;
  // The press's release is a tap as well, which Click answers during a hand-shaken quake.
  const int tapImpact = c.level > 2 && !c.automatic ? 1 : 0;
  // The sounds add up. With a kick there are two, one from the kick and one from the release; at
  // level 3 without Super shake there is the release alone; at level 2 or in an automatic quake
  // there is none.
  EXPECT_EQ(sounds->count("sound_impact"), tapImpact + (c.kicks ? 1 : 0)) << what;
}
// These are not the cases of the trains and vehicles: for the scenery an automatic quake rules the
// kick out.
INSTANTIATE_TEST_SUITE_P(Cases, SceneryKickTest,
                         ::testing::Values(KickCase{3, 0, false, false, false},
                                           KickCase{2, 1, false, false, false},
                                           KickCase{3, 1, false, true, false},
                                           KickCase{3, 1, false, false, true}));

// ---- clouds, sparks and the panel ----

TEST_F(TrafficTest, CloudsStartAcrossTheSkyDriftEachFrameAndWrapPastTwelve) {
  load(Json::parse(R"([{"name": "high", "components": [{"behaviour": "cloud_move"}]},
                       {"name": "low", "components": [{"behaviour": "cloud_move02"}]},
                       {"name": "tilted", "rotation": 90, "components": [{"behaviour": "cloud_move"}]}])"));
  host::GameObject& high = run.find("high");
  host::GameObject& low = run.find("low");
  // The start is drawn at random along x, so only its range can be checked; the heights are fixed.
  for (host::GameObject* cloud : {&high, &low}) {
    EXPECT_GE(cloud->position().x, -8);
    EXPECT_LE(cloud->position().x, 8);
  }
  EXPECT_FLOAT_EQ(high.position().y, 2);
  EXPECT_FLOAT_EQ(low.position().y, 0.3f);

  // The high cloud moves 0.006 a frame and the low one 0.003. The first frame brings them to
  // 11.996 and 11.998, still short of 12; the second takes them past it, to 12.002 and 12.001, and
  // both are put back to -12 within that frame.
  high.setPosition({11.99f, 2, 0});
  low.setPosition({11.995f, 0.3f, 0});
  run.frames(1);
  EXPECT_NEAR(high.position().x, 11.996f, 1e-5f);
  EXPECT_NEAR(low.position().x, 11.998f, 1e-5f);
  run.frames(1);
  EXPECT_FLOAT_EQ(high.position().x, -12);
  EXPECT_FLOAT_EQ(high.position().y, 2);
  EXPECT_FLOAT_EQ(low.position().x, -12);
  EXPECT_FLOAT_EQ(low.position().y, 0.3f);

  // A cloud drifts along its own x axis. Turned by 90 degrees that axis points up, so ten frames
  // of 0.006 raise it by 0.06 and leave x as it was.
  host::GameObject& tilted = run.find("tilted");
  const host::Vec3 before = tilted.position();
  run.frames(10);
  EXPECT_NEAR(tilted.position().x, before.x, 1e-4f);
  EXPECT_NEAR(tilted.position().y, before.y + 0.06f, 1e-4f);
}

TEST_F(TrafficTest, SparklesFlashOnlyWhileTheCityIsWelded) {
  load(Json::parse(R"([{"name": "spark", "components": [
    {"type": "particles", "style": "sparks", "playOnAwake": false, "loop": false, "duration": 0.2},
    {"behaviour": "sparkle"}]}])"));
  // A long run without welding first, so that silence is not just luck in the draws.
  run.frames(1500);
  EXPECT_EQ(sounds->count("sound_welding"), 0);
  EXPECT_FALSE(run.get<host::ParticleEmitter>("spark").playing);

  ui->isWelding = true;
  // The copied generator runs through the 1500 draws ahead of the game and counts those that must
  // flash. The scene then makes the same draws, one a frame, and has to play the sound exactly as
  // often.
  host::Random probe = run.engine->random;
  int flashes = 0;
  for (int i = 0; i < 1500; ++i)
    flashes += probe.range(0, game::sparkle::kSparkChances) == game::sparkle::kSparkDraw;
  run.frames(1500);
  ASSERT_GT(flashes, 0);
  EXPECT_EQ(sounds->count("sound_welding"), flashes);
}

// The second screen is larger but has the same proportions, so nothing changes. For 1080 x 2340
// the aspect is 0.4615 against a reference of 0.5625, which gives 0.8205.
TEST(PanelFit, TheFactorIsTheScreensAspectOverTheReferenceAspect) {
  EXPECT_FLOAT_EQ(game::resize::fitFactor({1080, 1920}, 1080, 1920), 1);
  EXPECT_FLOAT_EQ(game::resize::fitFactor({1080, 1920}, 1440, 2560), 1);
  EXPECT_NEAR(game::resize::fitFactor({1080, 1920}, 1080, 2340), 0.8205f, 1e-4f);
}

TEST_F(TrafficTest, APanelIsResizedAtCreationAndTheFactorLogged) {
  // Has to come before the load, because the panel reads the screen's size when it is created.
  run.engine->setScreenSize(1080, 2340);
  load(Json::parse(R"([{"name": "Canvas-fit", "components": [{"type": "canvas"}], "children": [
    {"name": "panel", "rect": {"size": [1000, 500]}, "components": [
      {"type": "scaler", "reference": [1080, 1920]}, {"behaviour": "resize"}]}]}])"));
  // About 0.8205, so 1000 x 500 becomes roughly 820.5 x 410.3: both sides shrink by the same
  // factor.
  const float factor = 1920.0f * 1080 / (1080.0f * 2340);
  const host::Vec2 size = run.get<host::RectTransform>("panel").size;
  EXPECT_FLOAT_EQ(size.x, 1000 * factor);
  EXPECT_FLOAT_EQ(size.y, 500 * factor);
  const auto& lines = run.engine->log.lines();
  // The factor is searched for as the text formatNumber makes of it, and the reference size must
  // be the very next line. The check against the end comes before that line is read.
  const auto at = std::find(lines.begin(), lines.end(), host::formatNumber(factor));
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), "(1080, 1920)");
}

}  // namespace

// ---- the traffic of "scene-main" ----

class TrafficSceneTest : public ::testing::Test {
 protected:
  // The full scene brings its own panel, meter and leaderboard, so nothing is added by hand as in
  // the small scenes.
  void SetUp() override { run.load("scene-main"); }
  // Takes objects whose name starts with the prefix and that were made from a template. Those with
  // a parent are left out, so a part of a vehicle is not counted as a vehicle.
  std::vector<host::GameObject*> clones(const char* prefix) {
    std::vector<host::GameObject*> out;
    for (host::GameObject* o : run.engine->scene().allObjects())
      if (o->name().rfind(prefix, 0) == 0 && o->name().find("(Clone)") != std::string::npos && !o->parent())
        out.push_back(o);
    return out;
  }
  game::train& controller() { return run.get<game::train>("TrainGroup"); }
  int score() { return run.get<game::LeaderBoardManager>("/LeaderBoardManager").playerScore; }
  GameRun run;
};

TEST_F(TrafficSceneTest, VehiclesDriveBothWaysOnTheirLanesAndEveryLookupFindsItsObject) {
  run.frames(600);
  const std::vector<host::GameObject*> west = clones("carA-"), east = clones("carB-");
  ASSERT_FALSE(west.empty());
  ASSERT_FALSE(east.empty());
  for (host::GameObject* v : west) {
    EXPECT_FLOAT_EQ(v->get<host::Body2D>().velocity().x, -2.5f) << v->name();
    // Vehicles ride 0.35 above the height of their spawner; the margin of 0.05 leaves room for how
    // they settle on the road.
    EXPECT_NEAR(v->position().y, -2.45f + 0.35f, 0.05f) << v->name();
  }
  for (host::GameObject* v : east) {
    EXPECT_FLOAT_EQ(v->get<host::Body2D>().velocity().x, 2.5f) << v->name();
    EXPECT_NEAR(v->position().y, -2.95f + 0.35f, 0.05f) << v->name();
  }
  // A count goes up with each vehicle made and down with each one removed, so after 600 frames it
  // must equal what is on the road, cars and trucks together.
  EXPECT_EQ(run.get<game::new_car>("CarsA").CarsNumberA,
            static_cast<int>(west.size() + clones("truckA-").size()));
  EXPECT_EQ(run.get<game::new_CarB>("CarsB").CarsNumber,
            static_cast<int>(east.size() + clones("truckB-").size()));
  EXPECT_EQ(run.failedLookups(), 0);
}

// Four is enough to break the bridge but too little for the brake zone, so the train drives on and
// falls. The front car is worth 10 and the three others 6 each, 28 in all.
TEST_F(TrafficSceneTest, AtMagnitudeFourARunningTrainFallsIntoTheGorgeAndEveryCarScores) {
  run.get<game::UI>("Main Camera").maxEQ = 4;
  controller().trainRun = true;
  const int before = score();
  run.frames(300);
  EXPECT_TRUE(controller().shakeBridge);
  for (host::GameObject* piece : run.engine->scene().findWithTag("bridge"))
    EXPECT_LT(piece->position().y, -6) << piece->name();
  for (const char* car : {"train-01", "train-02", "train-03", "train-04"}) {
    EXPECT_TRUE(run.get<game::trainScore>(car).scoreAdded) << car;
    EXPECT_LT(run.find(car).position().y, -6) << car;
  }
  EXPECT_EQ(score() - before, 10 + 6 + 6 + 6);
  EXPECT_EQ(run.failedLookups(), 0);
}

// At five the bridge breaks too, but the brakes work. The front car has to stand short of 3.2 and
// still at track height, and must not have scored.
TEST_F(TrafficSceneTest, AtMagnitudeFiveTheBrakeZoneStopsAStartingTrainBeforeTheGorge) {
  run.get<game::UI>("Main Camera").maxEQ = 5;
  controller().trainRun = true;
  run.frames(300);
  EXPECT_TRUE(controller().trainStop);
  EXPECT_FALSE(controller().trainRun);
  EXPECT_LT(run.find("train-01").position().x, 3.2f);
  EXPECT_NEAR(run.find("train-01").position().y, -2.95f, 0.05f);
  EXPECT_FALSE(run.get<game::trainScore>("train-01").scoreAdded);
}

TEST_F(TrafficSceneTest, OnceMagnitudeEightWasShownTheRoadEmpties) {
  run.frames(300);
  // There must be traffic first, or an empty road at the end would show nothing.
  ASSERT_GT(run.get<game::new_car>("CarsA").CarsNumberA + run.get<game::new_CarB>("CarsB").CarsNumber, 0);
  run.get<game::UI>("Main Camera").maxEQ = 8;
  // A truck that tips off the broken bridge has its velocity held at nought each frame, so it sinks
  // out of the gorge slowly: the last ones need some twenty seconds.
  run.frames(1200);
  EXPECT_EQ(run.get<game::new_car>("CarsA").CarsNumberA, 0);
  EXPECT_EQ(run.get<game::new_CarB>("CarsB").CarsNumber, 0);
  for (const char* prefix : {"car", "truck"})
    for (host::GameObject* v : clones(prefix))
      ADD_FAILURE() << v->name() << " still at " << host::formatNumber(v->position().x) << ", "
                    << host::formatNumber(v->position().y) << " turned " << host::formatNumber(v->rotation());
}
