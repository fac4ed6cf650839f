// The city: building sway and scoring, collapse, replacement and the stored layout, edit and change
// modes. Formulas and edge cases on small scenes; a purchase and a restart on "scene-main".

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/city/btn_change_house.h"
#include "game/city/btn_edit_house.h"
#include "game/city/btn_name.h"
#include "game/city/button_tower.h"
#include "game/city/change_house.h"
#include "game/city/drag.h"
#include "game/city/edit_house.h"
#include "game/city/new_tower.h"
#include "game/city/shake_house_a.h"
#include "game/city/shake_house_big.h"
#include "game/city/shake_house_small.h"
#include "game/city/sway.h"
#include "game/city/tower01.h"
#include "game/city/tower_collapse.h"
#include "game/city/tower_score.h"
#include "game/economy/gold.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;

// Records the messages it receives, in order, as "object:method".
std::vector<std::string>& journal() {
  // This list is shared by every test in the process and nothing empties it automatically. A
  // fixture's load() therefore clears it before the scene is built, and a test that counts entries
  // from a later moment clears it again itself.
  static std::vector<std::string> lines;
  return lines;
}

// Put on an object beside the real behaviours, it answers to the same message names, so a test can
// see which messages arrived and in what order without changing what the real receivers do. The
// spelling of the names, destoryTower included, has to match the messages sent.
class CityJournal : public host::Behaviour {
 public:
  // The entry uses the object's own name and not its path, so a piece's message to its building
  // reads "House:showScore". Two objects of the same name could not be told apart in the journal.
  void note(const char* method) { journal().push_back(gameObject().name() + ":" + method); }
  void showScore() { note("showScore"); }
  void saveGold() { note("saveGold"); }
  void destoryTower() { note("destoryTower"); }
  void birthTower() { note("birthTower"); }
  void saveShell() { note("saveShell"); }
  void isChangeHouse() { note("isChangeHouse"); }
  void sound_click() { note("sound_click"); }
  void sound_click02() { note("sound_click02"); }

  // Messages name their method as text, so the strings here are what connects a message to a
  // function. A new recording method needs its entry in this chain as well as its definition
  // above.
  static void registerClass(host::ClassBuilder<CityJournal>& c) {
    c.method("showScore", &CityJournal::showScore)
        .method("saveGold", &CityJournal::saveGold)
        .method("destoryTower", &CityJournal::destoryTower)
        .method("birthTower", &CityJournal::birthTower)
        .method("saveShell", &CityJournal::saveShell)
        .method("isChangeHouse", &CityJournal::isChangeHouse)
        .method("sound_click", &CityJournal::sound_click)
        .method("sound_click02", &CityJournal::sound_click02);
  }
};
// A namespace-scope object, so its constructor registers the class before any test body runs. The
// string is the name that the rigs below write as {"behaviour": "CityJournal"}.
const host::ClassRegistration<CityJournal> journalRegistration("CityJournal");

// The camera's meter and panel are switched off, so the tests set the shake level and the quake's
// highest magnitude themselves.
const char* const kControllers = R"(
  {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5},
    {"behaviour": "UI", "enabled": false}, {"behaviour": "shakeDegreeUI", "enabled": false}]},
  {"name": "LeaderBoardManager", "components": [{"behaviour": "LeaderBoardManager", "enabled": false}]})";

// A building whose pieces hang still (not simulated), so that the tests place them by hand.
std::string swayRig(const std::string& swayClass, int pieces, float y = 0) {
  // The score badge is the first child, so each piece can be appended with a leading comma and the
  // JSON stays valid even with no pieces.
  std::string kids =
      R"({"name": "scoreObject", "components": [{"type": "animator", "params": {"popup": "trigger",
        "getScore": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
        "children": [{"name": "Text", "components": [{"type": "text", "text": "badge"}]}]})";
  // All pieces share x 0 and the same height, which is harmless because their bodies are not
  // simulated. The height goes through std::to_string, which writes six decimals: 1.2f becomes
  // 1.200000 and 1.25f becomes 1.250000.
  for (int i = 0; i < pieces; ++i)
    kids += R"(, {"name": "piece)" + std::to_string(i) + R"(", "tag": "buildings", "position": [0, )" +
            std::to_string(y) + R"(, 0], "components": [{"type": "body", "simulated": false},
              {"type": "collider"}, {"behaviour": ")" +
            swayClass + R"("}]})";
  return std::string(R"({"name": "sway", "objects": [)") + kControllers + R"(,
    {"name": "House", "components": [{"behaviour": "towerScore", "fields": {"scoreText": "./scoreObject/Text"}},
      {"behaviour": "CityJournal"}], "children": [)" +
         kids + "]}]}";
}

// Holds one GameRun and lets a test load as many small scenes into it as it likes; each load
// replaces the scene. The accessors look their component up on every call instead of keeping it,
// so they follow the newest scene, while a reference taken from them belongs to the scene it was
// taken in.
class SwayTest : public ::testing::Test {
 protected:
  // The frame at the end gives the pieces their first step. Whatever a start height alone causes
  // has therefore already happened when load() returns, and a test can check it at once.
  void load(const std::string& swayClass, int pieces, float y = 0) {
    journal().clear();
    run.loadJson(swayRig(swayClass, pieces, y));
    run.frames(1);
  }
  float& level() { return run.get<game::shakeDegreeUI>("Main Camera").currentLevel; }
  float& magnitude() { return run.get<game::UI>("Main Camera").maxEQ; }
  host::GameObject& piece(int i) { return run.find("House/piece" + std::to_string(i)); }
  // Sets a height and does not subtract from the current one: sink(0, 0.5f) followed by sink(0,
  // 0.75f) leaves the piece at -0.75, not at -1.25. A start height given to load() is overwritten
  // too.
  void sink(int i, float by) { piece(i).setPosition({0, -by, 0}); }
  int score() { return run.get<game::towerScore>("House").thisScore; }
  int total() { return run.get<game::LeaderBoardManager>("LeaderBoardManager").playerScore; }

  GameRun run;
};

// ---- sway and scoring ----

TEST_F(SwayTest, ASinkScoresOnlyWhenItIsStrictlyPastTheDistance) {
  // The last column is the number of points and not a flag: a small piece is worth 2, the other
  // two kinds 1. Each kind has one row at or just under its distance and one just past it.
  struct Case {
    const char* sway;
    float sink;
    int scored;
  };
  // The big piece compares in double precision, so a single-precision 0.3 lies past 0.3.
  const Case cases[] = {{"shake_houseA", 1.2f, 0},      {"shake_houseA", 1.2001f, 1},
                        {"shake_house_small", 0.5f, 0}, {"shake_house_small", 0.5001f, 2},
                        {"shake_house_big", 0.29f, 0},  {"shake_house_big", 0.3f, 1}};
  // A piece scores once per scene, so every row needs its own load; the total is expected to start
  // from 0 again with it.
  for (const Case& c : cases) {
    load(c.sway, 1);
    // The magnitude has to be set before the frame that is to score. Without one the standard and
    // the small piece would not score, however deep they are sunk.
    magnitude() = 1;
    sink(0, c.sink);
    run.frames(1);
    EXPECT_EQ(score(), c.scored) << c.sway << " sunk " << c.sink;
    EXPECT_EQ(total(), c.scored) << c.sway << " sunk " << c.sink;
  }
}

TEST_F(SwayTest, FourSunkPiecesShowPlusFourAndPopTheBadgeOncePerPiece) {
  load("shake_houseA", 4);
  EXPECT_EQ(run.find("House/scoreObject/Text").get<host::Text>().text, "badge") << "nothing scored yet";
  magnitude() = 1;
  for (int i = 0; i < 4; ++i) sink(i, 1.5f);
  // Two frames, because the pieces score in the first and the badge shows the sum in the second.
  // With one frame the text would still be the old one.
  run.frames(2);  // the badge's text follows in the frame after the score
  EXPECT_EQ(run.find("House/scoreObject/Text").get<host::Text>().text, "+4");
  EXPECT_EQ(total(), 4);
  EXPECT_EQ(journal(), std::vector<std::string>(4, "House:showScore"));
  // Moved back up and sunk again, no piece scores a second time in the scene.
  for (int i = 0; i < 4; ++i) piece(i).setPosition({0, 0, 0});
  // This frame lets the pieces be seen back at height 0. Without it the second sinking would only
  // look like a move from -1.5 to -2, and the test would not show that a full new fall goes
  // unscored.
  run.frames(1);
  for (int i = 0; i < 4; ++i) sink(i, 2);
  run.frames(2);
  EXPECT_EQ(score(), 4);
  EXPECT_EQ(total(), 4);
  EXPECT_EQ(journal().size(), 4u);
}

TEST_F(SwayTest, BeforeTheFirstMagnitudeTheStandardPieceComparesWithZeroAndTheBigOneWithItsHeight) {
  // With no magnitude yet, the standard piece's reference height is 0, so its start height itself
  // counts as the distance: 1.2 is not strictly past 1.2, whereas 1.25 in the next scene is. No
  // sink is needed, since load() has already run the first frame.
  load("shake_houseA", 1, 1.2f);
  run.frames(2);
  EXPECT_EQ(score(), 0) << "a start at 1.2 is not past the distance from 0";
  load("shake_houseA", 1, 1.25f);
  EXPECT_EQ(score(), 1) << "a start above 1.2 scores at once, nothing having moved";

  // The magnitude stays 0 here on purpose. The big piece takes its height of -0.31 all the same,
  // and 0.31 is past its distance of 0.3, so it scores.
  load("shake_house_big", 1);
  sink(0, 0.31f);
  run.frames(1);
  EXPECT_EQ(run.get<game::shake_house_big>("House/piece0").newPos, -0.31f);
  EXPECT_EQ(score(), 1) << "the big piece samples its height before any magnitude";
  load("shake_houseA", 1);
  // A depth of 3 is far past the standard distance of 1.2, so a score of 0 can only come from the
  // height not being sampled.
  sink(0, 3);
  run.frames(2);
  EXPECT_EQ(score(), 0) << "the standard piece does not sample before a magnitude";
}

TEST_F(SwayTest, TheSmallPieceIdlesWhileNoMagnitudeHasShown) {
  load("shake_house_small", 1);
  host::Body2D& body = piece(0).get<host::Body2D>();
  body.setGravityScale(0.5f);
  // Both causes for action are present, a level of 20, well above the 8 that pushes, and a depth
  // of 1, past the small piece's 0.5. The zeros checked below therefore show that the absent
  // magnitude alone holds the piece back.
  level() = 20;
  sink(0, 1);
  run.frames(3);
  const auto& small = run.get<game::shake_house_small>("House/piece0");
  EXPECT_EQ(score(), 0);
  EXPECT_EQ(small.ShakeForce, 0);
  EXPECT_EQ(small.ShakeScale, 0);
  // With the magnitude set, a single frame does both things that were held back: the depth of 1
  // scores 2, and the push takes the level as its force and the body's gravity scale of 0.5 as its
  // scale.
  magnitude() = 1;
  level() = 20;
  run.frames(1);
  EXPECT_EQ(score(), 2);
  EXPECT_EQ(small.ShakeForce, 20);
  EXPECT_EQ(small.ShakeScale, 0.5f) << "the push scales with the piece's own gravity";
}

// A piece reads whatever "/Main Camera" the lookup finds now: a destroyed camera until it is
// removed, then none (each frame's step fails its lookup), then a new one, without its meter at
// first, and none while that one is inactive.
TEST_F(SwayTest, APieceReadsTheCameraTheLookupFindsNowAndFailsWithoutOne) {
  load("shake_houseA", 1);
  magnitude() = 1;
  // The depths in this test stay below 1.2, so nothing scores, and newPos serves as the sign of
  // whether the piece's step got through: it follows the height only in a frame whose lookups
  // succeed.
  sink(0, 0.5f);
  run.frames(1);
  const auto& sway = run.get<game::shake_houseA>("House/piece0");
  EXPECT_EQ(sway.newPos, -0.5f);

  // Destruction takes effect after the next frame's steps. The frame at height -0.75 still reads
  // the old camera, and only the two frames after it fail their lookup, which is why the count
  // goes from 0 to 2 while newPos stays at -0.75 although the piece is at -1.
  run.engine->destroy(run.find("Main Camera"));
  sink(0, 0.75f);
  run.frames(1);
  EXPECT_EQ(sway.newPos, -0.75f) << "a destroyed camera is found until it is removed";
  EXPECT_EQ(run.failedLookups(), 0);
  sink(0, 1);
  run.frames(2);
  EXPECT_EQ(sway.newPos, -0.75f);
  EXPECT_EQ(run.failedLookups(), 2) << "one failed lookup a frame";

  host::GameObject& camera = run.engine->scene().create("Main Camera");
  auto& panel = camera.add<game::UI>();
  // Switched off as in the rig's camera, so that the magnitude written on the next line is not
  // overwritten by the panel's own step.
  panel.enabled = false;
  panel.maxEQ = 1;
  run.frames(1);
  EXPECT_EQ(sway.newPos, -1) << "the new camera's panel is read";
  // The count rises by one although the camera and its panel are found: the panel is read, so
  // newPos moves to -1, and then the meter's lookup fails. The two checks together show that one
  // absent component does not stop the other from being used.
  EXPECT_EQ(run.failedLookups(), 3) << "its missing meter fails like a lookup of the component";
  camera.add<game::shakeDegreeUI>().enabled = false;
  run.frames(1);
  EXPECT_EQ(run.failedLookups(), 3) << "the meter it gained is found";
  camera.setActive(false);
  run.frames(1);
  EXPECT_EQ(run.failedLookups(), 4) << "an inactive camera is not found";
}

TEST(SwayFormula, ThePushFactorIsOneAtFiftyFiveFramesAndTwoPastTen) {
  struct Case {
    float dt, factor;
  };
  for (const Case c : {Case{1.0f / 55, 1}, Case{1.0f / 30, 1.33333f}, Case{0.1f, 2.8f}, Case{0.4f, 9.4f},
                       Case{0.5f, 2}, Case{3, 2}})
    EXPECT_NEAR(game::sway::frameFactor(c.dt), c.factor, 1e-4f) << "dt " << c.dt;
}

TEST_F(SwayTest, OnlyALevelAboveEightPushesAndTheFactorFollowsTheFrameTime) {
  for (const char* sway : {"shake_houseA", "shake_house_big", "shake_house_small"}) {
    load(sway, 1);
    magnitude() = 1;
    // Gravity pulls down only, and the small piece's push scales with it.
    host::Body2D& body = piece(0).get<host::Body2D>();
    body.setGravityScale(0.5f);
    // The rig's bodies are not simulated, and one that is not simulated would gain no velocity
    // from a push. Gravity acts vertically, so any horizontal velocity found below must come from
    // the push.
    body.setSimulated(true);
    // Exactly 8 must not push, and 8.01 must. Four frames are run for each so that a push has time
    // to show in the velocity.
    level() = 8;
    run.frames(4);
    EXPECT_EQ(body.velocity().x, 0) << sway << " at level 8";
    level() = 8.01f;
    run.frames(4);
    EXPECT_NE(body.velocity().x, 0) << sway << " at level 8.01";
  }
  load("shake_houseA", 1);
  // No magnitude is set after this load, and the force still becomes 9: unlike the small piece,
  // the standard one takes its push from the level alone. The frame time of 0.4 gives the factor
  // 0.6 + 22 * 0.4 = 9.4, and the 0.5 used next falls back to 2.
  level() = 9;
  run.frames(1, 0.4f);
  EXPECT_FLOAT_EQ(run.get<game::shake_houseA>("House/piece0").fixRate, 9.4f);
  EXPECT_FLOAT_EQ(run.get<game::shake_houseA>("House/piece0").ShakeForce, 9);
  run.frames(1, 0.5f);
  EXPECT_FLOAT_EQ(run.get<game::shake_houseA>("House/piece0").fixRate, 2);
}

// ---- collapse ----

std::string collapseRig(int maxChance, int startCollapse, int pieces, bool bareFirstChild) {
  // The optional first child has no components at all, which places it in front of the pieces a
  // collapse pass walks through. The comma below depends on whether anything is in the list yet,
  // so the JSON is valid with or without it.
  std::string kids = bareFirstChild ? R"({"name": "sign"})" : "";
  for (int i = 0; i < pieces; ++i)
    kids += std::string(kids.empty() ? "" : ", ") + R"({"name": "p)" + std::to_string(i) +
            R"(", "position": [)" + std::to_string(i * 2) +
            R"(, 0, 0], "components": [{"type": "collider"}]})";
  return std::string(R"({"name": "collapse", "objects": [)") + kControllers + R"(,
    {"name": "Tower", "components": [{"behaviour": "towerCollapse", "fields": {"maxChance": )" +
         std::to_string(maxChance) + R"(, "startCollapse": )" + std::to_string(startCollapse) + R"(}}],
     "children": [)" +
         kids + "]}]}";
}

// Derives from the sway fixture for its run and for magnitude(). The scene it loads has a Tower
// and no House, so the inherited piece(), sink() and score() have nothing to find here.
// loadTower() does not clear the journal either.
class CollapseTest : public SwayTest {
 protected:
  void loadTower(int maxChance, int startCollapse, int pieces = 6, bool bareFirstChild = false) {
    run.loadJson(collapseRig(maxChance, startCollapse, pieces, bareFirstChild));
    run.frames(1);
  }
  game::towerCollapse& tower() { return run.get<game::towerCollapse>("Tower"); }
  // A dropped piece stays a child of the tower and only has its collider switched off, so the
  // count looks at colliders and not at the number of children. A child that has no collider is
  // not counted as standing.
  int standing() {
    int n = 0;
    for (host::GameObject* child : run.find("Tower").children())
      if (auto* c = child->tryGet<host::Collider2D>(); c && c->isEnabled()) ++n;
    return n;
  }
};

TEST_F(CollapseTest, APassRunsOnlyInAFrameWhoseHighestMagnitudeIsExactlyItsOwn) {
  loadTower(1, 0);
  magnitude() = 6;
  run.frames(2);
  EXPECT_EQ(standing(), 6) << "a quake that peaks at 6 drops nothing";
  // Pass 8 may drop some pieces by chance, so only the flags are checked after it. The number
  // standing is certain again after pass 10, which leaves none with a maxChance of 1.
  magnitude() = 8;
  run.frames(2);
  EXPECT_FALSE(tower().hasCollapse7) << "a maximum that jumps from 6 to 8 skips pass 7";
  EXPECT_TRUE(tower().hasCollapse8);
  magnitude() = 10;
  run.frames(1);
  EXPECT_TRUE(tower().hasCollapse10);
  EXPECT_EQ(standing(), 0) << "with maxChance 1 pass 10 draws from [1, 2) and drops every piece";
}

TEST_F(CollapseTest, AStartOfNineLeavesAQuakeOfEightAloneAndRunsNineAndTen) {
  loadTower(3, 9);
  magnitude() = 7;
  // Each magnitude gets a frame of its own, because a pass runs only in a frame that sees exactly
  // its value. Set one after the other without a frame between them, 7 would never be seen.
  run.frames(1);
  magnitude() = 8;
  run.frames(1);
  EXPECT_FALSE(tower().hasCollapse7);
  EXPECT_FALSE(tower().hasCollapse8);
  EXPECT_EQ(standing(), 6);
  magnitude() = 9;
  run.frames(1);
  magnitude() = 10;
  run.frames(1);
  EXPECT_TRUE(tower().hasCollapse9);
  EXPECT_TRUE(tower().hasCollapse10);
}

TEST_F(CollapseTest, PassesBelowTenDropAboutHalfWithMaxChanceOne) {
  int dropped = 0, pieces = 0;
  // Ten towers of 40 pieces make 400 draws. The spread of a share of one half over 400 draws is
  // about 0.025, so the tolerance of 0.08 is a little over three times that. Fewer pieces would
  // need a wider tolerance. Each round loads a new tower, since a dropped piece and a finished
  // pass do not come back.
  for (int round = 0; round < 10; ++round) {
    loadTower(1, 0, 40);
    magnitude() = 7;
    run.frames(1);
    dropped += 40 - standing();
    pieces += 40;
  }
  EXPECT_NEAR(static_cast<double>(dropped) / pieces, 0.5, 0.08);
}

TEST_F(CollapseTest, AChildWithoutAColliderDoesNotStopThePass) {
  loadTower(1, 0, 3, true);
  // Magnitude 10 with a maxChance of 1 drops every piece for certain, so a piece left standing
  // would mean that the pass stopped at the bare first child. Nor may that child's absent collider
  // be counted as a failed lookup.
  magnitude() = 10;
  run.frames(1);
  EXPECT_EQ(standing(), 0);
  EXPECT_EQ(run.failedLookups(), 0);
}

// Shaken by hand to magnitude 10 and on for five seconds, the pieces that keep their colliders stay
// above the ground they stand on, however fast the shaking throws them about.
TEST(CityQuake, PiecesOfAMagnitudeTenCollapseStayAboveTheGround) {
  GameRun run;
  run.load("scene-main");
  host::Vec2 low, high;
  run.find("/World/Ground").get<host::Collider2D>().bounds(low, high);
  // A reference and not a copy, so the loop below sees the magnitude rise while the shaking goes
  // on.
  const float& maxEQ = run.get<game::UI>("Main Camera").maxEQ;
  int frame = 0;
  // Turns the acceleration round on every frame: -1.2 on even frames, 1.2 on odd ones. The counter
  // is shared by both loops, so the alternation carries on without a break when the second begins.
  const auto shake = [&] {
    run.engine->setAcceleration({frame++ % 2 ? 1.2f : -1.2f, 0, 0});
    run.frames(1);
  };
  while (frame < 600 && maxEQ < 10) shake();
  // The first loop also ends after 600 frames, so this tells a quake that reached its peak from
  // one that ran out of frames. Without it the rest could pass on a city that was hardly shaken.
  ASSERT_EQ(maxEQ, 10);
  int dropped = 0;
  // 150 frames at 30 a second are the five seconds of further shaking.
  for (int i = 0; i < 150; ++i) {
    shake();
    // Starts from 0 in every frame, so after the loop it holds the number of pieces down in the
    // last frame and not a sum over all of them.
    dropped = 0;
    for (host::GameObject* o : run.engine->scene().findWithTag("buildings")) {
      const auto* collider = o->tryGet<host::Collider2D>();
      if (!o->body() || !collider) continue;
      if (!collider->isEnabled()) {
        ++dropped;
        continue;
      }
      const host::Vec3 at = o->position();
      // Only pieces over the ground's width are checked. One thrown past its left or right end has
      // nothing under it and may fall. Over the ground, the piece's position has to be above the
      // top edge.
      if (at.x > low.x && at.x < high.x) {
        ASSERT_GT(at.y, high.y) << o->path() << " below the ground, frame " << frame;
      }
    }
  }
  EXPECT_GT(dropped, 0) << "the collapse passes ran";
}

TEST(Tower01, MaxChanceTwoDropsEveryPieceAtCreationAndCollapseDropsTheNamedNine) {
  const std::vector<std::string> named = {"tower01_05", "tower01_07a", "tower01_09",
                                          "tower01_12", "tower01_14",  "tower01_16",
                                          "tower01_18", "tower01_20",  "tower01_24"};
  // tower01_01 has a collider but is not among the nine named pieces, so it shows whether
  // collapse() keeps to its list. scoreObject has none, as a child that has to be passed over.
  const auto rig = [&](int maxChance) {
    std::string kids =
        R"({"name": "scoreObject"}, {"name": "tower01_01", "components": [{"type": "collider"}]})";
    for (const std::string& n : named)
      kids += R"(, {"name": ")" + n + R"(", "components": [{"type": "collider"}]})";
    return R"({"name": "t", "objects": [{"name": "Tower", "components": [{"behaviour": "tower01", "fields":
      {"maxChance": )" +
           std::to_string(maxChance) + R"(}}], "children": [)" + kids + "]}]}";
  };
  GameRun run;
  // No frame is run before the check: the drop at creation has to be done by the time the scene is
  // loaded.
  run.loadJson(rig(2));
  for (host::GameObject* child : run.find("Tower").children()) {
    if (auto* c = child->tryGet<host::Collider2D>()) {
      EXPECT_FALSE(c->isEnabled()) << child->name();
    }
  }

  // A huge maxChance leaves every piece standing at creation (one chance in a million each).
  run.loadJson(rig(1000000));
  run.get<game::tower01>("Tower").collapse();
  for (const std::string& n : named)
    EXPECT_FALSE(run.find("Tower/" + n).get<host::Collider2D>().isEnabled()) << n;
  EXPECT_TRUE(run.find("Tower/tower01_01").get<host::Collider2D>().isEnabled());
}

// ---- replacement and layout ----

// Two buildings in slots 11 and 39, their menus, the gold, the mode buttons and what the modes
// switch; every receiver of the purchase's messages also notes them in the journal.
const char* const kCityRig = R"({"name": "city",
  "templates": [
   {"name": "T3", "tag": "triggerT1", "components": [{"type": "sprite", "order": 5},
     {"type": "collider", "size": [1, 1], "offset": [0, 0.5], "maskBits": 0}, {"behaviour": "changeHouse"}, {"type": "animator",
     "params": {"isOver": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
    "children": [{"name": "piece", "tag": "buildings", "position": [0, 0.5, 0],
      "components": [{"type": "sprite", "order": 1}, {"type": "body", "simulated": false}, {"type": "collider"}]}]},
   {"name": "T19", "tag": "triggerT3", "components": [{"behaviour": "changeHouse"}, {"type": "animator",
     "params": {"isOver": false}, "layers": [{"name": "l", "states": [{"name": "s"}]}]}]}],
  "objects": [
  {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5},
    {"behaviour": "UI", "enabled": false}, {"behaviour": "shakeDegreeUI", "enabled": false}]},
  {"name": "gold", "components": [{"type": "text"}, {"behaviour": "gold", "fields": {"goldInt": 1000,
    "lackGoldText": "/Box_money_text"}}, {"behaviour": "CityJournal"}]},
  {"name": "Box_money_text", "components": [{"type": "text"}]},
  {"name": "Button sound", "components": [{"behaviour": "CityJournal"}]},
  {"name": "Button fix", "components": [{"type": "animator", "params": {"isWait4fix": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "wait4shake", "components": [{"type": "animator", "params": {"isWait4Shake": true},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "volcan", "components": [{"type": "animator", "params": {"volcan_disable": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "active_ChangeMode", "components": [{"type": "animator", "params": {"isActiv_ChangeMode": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "active_editMode", "components": [{"type": "animator", "params": {"isActiv_EditMode": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "UI_text", "components": [{"type": "animator", "params": {"changeB": false, "changeC": false,
    "moveHint": false},
    "layers": [{"name": "l", "states": [{"name": "s"}]}]}]},
  {"name": "Button_wave", "components": [{"type": "button"}]},
  {"name": "Button_Vocano", "components": [{"type": "button"}]},
  {"name": "Button_addGold", "components": [{"type": "button", "interactable": false}]},
  {"name": "Button_addEnergy", "components": [{"type": "button"}]},
  {"name": "Button_fault", "components": [{"type": "button"}]},
  {"name": "Button_change", "components": [{"type": "button"}, {"behaviour": "btn_changeHouse"},
    {"behaviour": "CityJournal"}]},
  {"name": "Button_move", "components": [{"type": "button"}, {"behaviour": "btn_editHouse"},
    {"behaviour": "edit_house"}]},
  {"name": "switchMenu", "components": [
    {"behaviour": "newTower", "fields": {
      "towers": @TOWERS@, "towerY": @TOWERY@, "OriginTowers": @ORIGIN@}},
    {"behaviour": "CityJournal"},
    {"type": "animator", "params": {"menuOpening": false, "menuOpening1": false, "menuOpening2": false,
      "menuOpening3": false, "FixMenuOpen": false, "FixMenu02_Open": false},
      "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
   "children": [
    {"name": "HouseMenu1", "children": [
      {"name": "Button_T03", "tag": "btnTower", "components": [{"type": "button"},
        {"behaviour": "buttonTower", "fields": {"thisTowerID": 3, "thisCost": 400}}],
       "children": [{"name": "no gold", "components": [{"type": "text", "enabled": false}]}]}]},
    {"name": "HouseMenu3", "children": [
      {"name": "Button_piza", "tag": "btnTower", "components": [{"type": "button"},
        {"behaviour": "buttonTower", "fields": {"thisTowerID": 19, "thisCost": 1500}}],
       "children": [{"name": "no gold", "components": [{"type": "text", "enabled": false}]}]}]}]},
  {"name": "House11", "tag": "triggerT1", "position": [-3, -2, 0], "components": [{"type": "sprite", "order": 5},
    {"type": "collider", "size": [1, 1], "offset": [0, 0.5], "maskBits": 0},
    {"type": "collider", "size": [1, 0.5], "offset": [0, 0.3], "trigger": true, "categoryBits": 16, "maskBits": 16},
    {"behaviour": "changeHouse", "fields": {"thisShellID": 11}}, {"behaviour": "drag", "fields": {"housePos": [0, 200, 0]}},
    {"type": "animator", "params": {"isOver": false, "isActive": false, "isCollide": false},
     "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
   "children": [{"name": "piece", "tag": "buildings", "position": [0, 0.5, 0],
     "components": [{"type": "sprite", "order": 1}, {"type": "body", "gravityScale": 0}, {"type": "collider"}]}]},
  {"name": "House39", "tag": "triggerT3", "position": [3, -2, 0], "components": [{"type": "sprite", "order": 5},
    {"type": "collider", "size": [1, 1], "offset": [0, 0.5], "maskBits": 0},
    {"type": "collider", "size": [1, 0.5], "offset": [0, 0.3], "trigger": true, "categoryBits": 16, "maskBits": 16},
    {"behaviour": "changeHouse", "fields": {"thisShellID": 39}}, {"behaviour": "drag", "fields": {"housePos": [0, 200, 0]}},
    {"type": "animator", "params": {"isOver": false, "isActive": false, "isCollide": false},
     "layers": [{"name": "l", "states": [{"name": "s"}]}]}],
   "children": [{"name": "piece", "tag": "buildings", "position": [0, 0.5, 0],
     "components": [{"type": "sprite", "order": 1}, {"type": "body", "gravityScale": 0}, {"type": "collider"}]}]}
]})";

// The rig with its arrays by type (templates at 3 and 19) and by slot (buildings at 11 and 39).
std::string cityRig() {
  // The lists are indexed directly by type and by slot, so 20 entries reach type 19 and 40 reach
  // slot 39, the last of each. Entries left as null are types without a template and slots without
  // a building, which the tests of a damaged layout rely on.
  std::vector<std::string> towers(20, "null"), towerY(20, "0"), origin(40, "null");
  towers[3] = "\"template:T3\"";
  towers[19] = "\"template:T19\"";
  towerY[3] = "-1.5";
  towerY[19] = "-1.25";
  origin[11] = "\"/House11\"";
  origin[39] = "\"/House39\"";
  // The opening bracket makes the text one character long, so a size above 1 means that an item is
  // already there and a comma is needed.
  const auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& i : items) out += (out.size() > 1 ? ", " : "") + i;
    return out + "]";
  };
  std::string rig = kCityRig;
  // Each placeholder occurs once in the rig, and only its first occurrence is replaced. If one
  // were renamed in the rig and not here, find() would give npos and replace() would throw
  // std::out_of_range, so the tests would stop instead of running on a broken scene.
  for (const auto& [key, value] : {std::pair{"@TOWERS@", list(towers)}, std::pair{"@TOWERY@", list(towerY)},
                                   std::pair{"@ORIGIN@", list(origin)}})
    rig.replace(rig.find(key), std::string(key).size(), value);
  return rig;
}

// Loading is a separate call and not part of the fixture's construction, because the stored layout
// is read as the scene loads. A test that wants a certain layout writes it through store() first
// and calls load() afterwards.
class CityTest : public ::testing::Test {
 protected:
  explicit CityTest(GameRunOptions o = {}) : run(o) {}
  void load() {
    journal().clear();
    run.loadJson(cityRig());
    run.frames(1);
  }
  game::newTower& menu() { return run.get<game::newTower>("switchMenu"); }
  game::btn_changeHouse& change() { return run.get<game::btn_changeHouse>("Button_change"); }
  game::btn_editHouse& edit() { return run.get<game::btn_editHouse>("Button_move"); }
  int& goldInt() { return run.get<game::gold>("gold").goldInt; }
  float& level() { return run.get<game::shakeDegreeUI>("Main Camera").currentLevel; }
  bool param(const std::string& object, const std::string& name) {
    return run.find(object).get<host::Animator>().getBool(name);
  }
  bool interactable(const std::string& object) { return run.find(object).get<host::Button>().interactable; }
  bool simulated(const std::string& piece) { return run.find(piece).get<host::Body2D>().simulated(); }
  host::SettingsStore& store() { return *run.engine->store; }
  // Press and release on the middle of a building's press collider, within one frame.
  void pressBuilding(const std::string& building) {
    run.click(building);
    run.frames(1);
  }
  // Change mode on, a frame for the buildings to answer, then a press on the building.
  void pickInChangeMode(const std::string& building) {
    change().isChangeHouse();
    run.frames(1);
    pressBuilding(building);
  }

  GameRun run;
};

TEST_F(CityTest, AFreshStoreKeepsEverySlotsOwnBuilding) {
  load();
  EXPECT_TRUE(run.find("House11").activeSelf());
  EXPECT_TRUE(run.find("House39").activeSelf());
  ASSERT_EQ(menu().ShellTowerID.size(), 40u);
  // Slots are numbered from 11, so the loop covers the three groups 11 to 19, 21 to 29 and 31 to
  // 39 together with the unused numbers between them. With nothing stored, type and coordinates
  // all read as 0.
  for (int slot = 11; slot <= 39; ++slot) {
    EXPECT_EQ(menu().ShellTowerID[slot], 0) << slot;
    EXPECT_EQ(menu().saveTowerX[slot], 0) << slot;
    EXPECT_EQ(menu().saveTowerY[slot], 0) << slot;
  }
}

TEST_F(CityTest, TheStoredLayoutIsRebuiltWithTheLeaningTowerTiltedAndSlot39Included) {
  // A slot is kept under three keys that end in its number: the type, the x and the y. The values
  // chosen here differ from the places of the scene's own buildings, so a building at these
  // coordinates can only have come from the store.
  store().setInt("shellSaveP11", 3);
  store().setFloat("TowerXP11", -2.5f);
  store().setFloat("TowerYP11", -1.5f);
  store().setInt("shellSaveP39", 19);
  store().setFloat("TowerXP39", 3.25f);
  store().setFloat("TowerYP39", -1.25f);
  load();
  EXPECT_EQ(run.engine->tryFind("House11"), nullptr);
  EXPECT_EQ(run.engine->tryFind("House39"), nullptr) << "slot 39 is rebuilt like any other";
  host::GameObject& house = run.find("T3(Clone)");
  EXPECT_EQ(house.position(), (host::Vec3{-2.5f, -1.5f, 0}));
  EXPECT_FLOAT_EQ(house.rotation(), 0);
  EXPECT_EQ(house.get<game::changeHouse>().thisShellID, 11);
  host::GameObject& leaning = run.find("T19(Clone)");
  EXPECT_EQ(leaning.position(), (host::Vec3{3.25f, -1.25f, 0}));
  // Angles are reported between 0 and 360, so a tilt of -5.03 degrees reads as 354.97. Type 19
  // alone is tilted here; type 3 above stays at 0.
  EXPECT_NEAR(leaning.eulerAngles().z, 360 - 5.03f, 1e-3f);
  EXPECT_EQ(leaning.get<game::changeHouse>().thisShellID, 39);
  EXPECT_EQ(menu().ShellTowerID[11], 3);
  EXPECT_EQ(menu().ShellTowerID[39], 19);
  EXPECT_EQ(menu().saveTowerX[39], 3.25f);
  EXPECT_EQ(menu().saveTowerY[39], -1.25f);
}

TEST_F(CityTest, AStoredTypeWithoutATemplateOrACoordinateThatIsNotANumberReadsAsMissing) {
  // Type 7 is one of the null entries in the rig's towers, while slot 39 gets a valid type with an
  // infinite x. The two slots fail differently: the first keeps the scene's building, and the
  // second is still rebuilt, with 0 for x and its stored y of -1.5.
  store().setInt("shellSaveP11", 7);
  store().setFloat("TowerXP11", 1);
  store().setInt("shellSaveP39", 3);
  store().setFloat("TowerXP39", std::numeric_limits<float>::infinity());
  store().setFloat("TowerYP39", -1.5f);
  load();
  EXPECT_TRUE(run.find("House11").activeSelf()) << "type 7 has no template: the scene's building stays";
  EXPECT_EQ(menu().ShellTowerID[11], 0);
  // The coordinate is read independently of the type: x is 1 although the type that came with it
  // was turned down and reads as 0.
  EXPECT_EQ(menu().saveTowerX[11], 1);
  EXPECT_EQ(run.engine->tryFind("House39"), nullptr);
  EXPECT_EQ(run.find("T3(Clone)").position(), (host::Vec3{0, -1.5f, 0}));
  EXPECT_EQ(menu().saveTowerX[39], 0);
  EXPECT_EQ(run.failedLookups(), 0);
}

TEST_F(CityTest, PressingABuildingInChangeModeOpensItsMenuAndFreezesTheOthers) {
  load();
  // Less than both prices in the rig, 400 and 1500. It has to be set before the menu opens, since
  // that is when the buttons are refreshed.
  goldInt() = 300;
  pickInChangeMode("House39");
  EXPECT_TRUE(param("switchMenu", "menuOpening3"));
  EXPECT_FALSE(param("switchMenu", "menuOpening1"));
  EXPECT_TRUE(menu().menuOpen);
  EXPECT_EQ(menu().oldShellID, 39);
  EXPECT_EQ(menu().oldTower.get(), &run.find("House39"));
  EXPECT_EQ(menu().oldTowerPos, (host::Vec3{3, -2, 0}));
  EXPECT_EQ(menu().saveTowerX[39], 3);
  EXPECT_FALSE(run.get<game::changeHouse>("House11").towerActive);
  EXPECT_FALSE(run.get<game::changeHouse>("House39").towerActive);
  EXPECT_EQ(journal().back(), "Button sound:sound_click02");
  // The buttons were refreshed as the menu opened: 300 gold pays for neither.
  EXPECT_FALSE(interactable("HouseMenu3/Button_piza"));
  EXPECT_FALSE(interactable("HouseMenu1/Button_T03"));
  EXPECT_TRUE(run.find("HouseMenu3/Button_piza/no gold").get<host::Text>().enabled);
  run.frames(3);
  EXPECT_FALSE(run.get<game::changeHouse>("House11").towerActive)
      << "no building answers while a menu is open";
}

TEST_F(CityTest, APurchaseRunsItsStepsInOrderAndStoresTheSlot) {
  load();
  goldInt() = 1500;
  pickInChangeMode("House39");
  // Throws away what opening the menu recorded, so that the comparison below holds the purchase's
  // messages and nothing earlier.
  journal().clear();
  run.get<game::buttonTower>("HouseMenu3/Button_piza").OnClick();
  run.frames(1);
  // Each receiver's own behaviour runs before the journal's, so the end of change mode clicks first.
  EXPECT_EQ(journal(), (std::vector<std::string>{"gold:saveGold", "switchMenu:destoryTower",
                                                 "switchMenu:birthTower", "switchMenu:saveShell",
                                                 "Button sound:sound_click", "Button_change:isChangeHouse"}));
  EXPECT_EQ(goldInt(), 0) << "exactly the price leaves 0";
  // The default of -1 tells a stored 0 from a key that was never written; with the usual default
  // of 0 this check would pass without any save.
  EXPECT_EQ(store().getInt("goldSave", -1), 0);
  EXPECT_EQ(store().getInt("shellSaveP39", -1), 19);
  // The x is that of the building pressed, House39 at 3, but the y comes from the rig's height for
  // type 19, -1.25, and not from the old building's -2. Types differ in how high they must stand
  // to rest on the ground.
  EXPECT_EQ(store().getFloat("TowerXP39", -1), 3);
  EXPECT_EQ(store().getFloat("TowerYP39", -1), -1.25f);
  EXPECT_EQ(run.engine->tryFind("House39"), nullptr);
  host::GameObject& leaning = run.find("T19(Clone)");
  EXPECT_EQ(leaning.position(), (host::Vec3{3, -1.25f, 0}));
  EXPECT_NEAR(leaning.eulerAngles().z, 360 - 5.03f, 1e-3f);
  EXPECT_EQ(leaning.get<game::changeHouse>().thisShellID, 39);
  EXPECT_EQ(menu().ShellTowerID[39], 19);
  // The purchase ended change mode: menus shut and every piece simulated again.
  EXPECT_FALSE(change().startChangeHouse);
  EXPECT_FALSE(menu().menuOpen);
  EXPECT_FALSE(param("switchMenu", "menuOpening3"));
  EXPECT_TRUE(simulated("House11/piece"));
}

TEST_F(CityTest, ReplacingASlotTwiceKeepsTheSecondTypeAtTheXOfTheBuildingPressed) {
  load();
  goldInt() = 5000;
  pickInChangeMode("House11");
  run.get<game::buttonTower>("HouseMenu1/Button_T03").OnClick();
  run.frames(1);
  // The second purchase must store this x of -1 and not the slot's first x of -3, which shows that
  // the place is read from the building at the moment it is pressed.
  run.find("T3(Clone)").setPosition({-1, -1.5f, 0});  // moved in edit mode
  // The first purchase has already ended change mode. This matters because isChangeHouse()
  // switches the mode over: had the mode still been on, this call would leave it and no menu would
  // open.
  pickInChangeMode("T3(Clone)");
  run.get<game::buttonTower>("HouseMenu1/Button_T03").OnClick();
  run.frames(1);
  EXPECT_EQ(store().getInt("shellSaveP11"), 3);
  EXPECT_EQ(store().getFloat("TowerXP11"), -1);
  EXPECT_EQ(goldInt(), 5000 - 2 * 400);
}

TEST_F(CityTest, AStaleButtonOrAClosingMenuBuysNothing) {
  load();
  goldInt() = 1500;
  pickInChangeMode("House39");
  goldInt() = 1000;  // spent elsewhere after the menu opened, the button still unlocked
  // Makes sure that the button was not refreshed when the gold fell. Otherwise the next call would
  // test a locked button and not the price check inside OnClick.
  ASSERT_TRUE(interactable("HouseMenu3/Button_piza"));
  run.get<game::buttonTower>("HouseMenu3/Button_piza").OnClick();
  EXPECT_EQ(goldInt(), 1000);
  EXPECT_TRUE(run.find("House39").activeSelf());
  EXPECT_FALSE(store().hasKey("shellSaveP39"));

  // Enough gold for the price of 1500, so the closed menu is the only thing left that can stop
  // this purchase. hasKey() shows that nothing was written at all, not even a 0.
  goldInt() = 2000;
  menu().closeMenu();
  run.get<game::buttonTower>("HouseMenu3/Button_piza").OnClick();
  EXPECT_EQ(goldInt(), 2000) << "no purchase once the menu is closing";
  EXPECT_FALSE(store().hasKey("shellSaveP39"));
}

TEST_F(CityTest, ClosingAMenuLetsEveryBuildingAnswerAgainOnTheNextFrame) {
  load();
  pickInChangeMode("House11");
  ASSERT_TRUE(param("switchMenu", "menuOpening1"));
  for (const bool viaOnClick : {false, true}) {
    // Opens a second menu's flag by hand, so that closing has to clear all three and not only the
    // one that was opened. On the second pass menuOpening1 is already false, and these two lines
    // give OnClick() something to close.
    run.find("switchMenu").get<host::Animator>().setBool("menuOpening2", true);
    menu().menuOpen = true;
    if (viaOnClick)
      menu().OnClick();
    else
      menu().closeMenu();
    for (const char* p : {"menuOpening1", "menuOpening2", "menuOpening3"})
      EXPECT_FALSE(param("switchMenu", p)) << p;
    EXPECT_FALSE(menu().menuOpen);
    run.frames(1);
    // The buildings answer again because change mode itself is still on; closing a menu does not
    // leave it.
    EXPECT_TRUE(run.get<game::changeHouse>("House11").towerActive);
    EXPECT_TRUE(run.get<game::changeHouse>("House39").towerActive);
  }
}

TEST_F(CityTest, TheRepairMenuClosersReopenTheFixOffer) {
  load();
  host::Animator& menus = run.find("switchMenu").get<host::Animator>();
  menus.setBool("FixMenuOpen", true);
  menu().closeFixMenu();
  EXPECT_FALSE(menus.getBool("FixMenuOpen"));
  EXPECT_TRUE(param("Button fix", "isWait4fix"));
  // Put back to false so that the next check can only pass if closeFixMenu02() raises it again by
  // itself.
  run.find("Button fix").get<host::Animator>().setBool("isWait4fix", false);
  menus.setBool("FixMenu02_Open", true);
  menu().closeFixMenu02();
  EXPECT_FALSE(menus.getBool("FixMenu02_Open"));
  EXPECT_TRUE(param("Button fix", "isWait4fix"));
  // The rig starts this button locked, so its being usable shows that closing the second menu
  // unlocked it.
  EXPECT_TRUE(interactable("Button_addGold"));
  menus.setBool("FixMenuOpen", true);
  menus.setBool("FixMenu02_Open", true);
  // The change button's own closer shuts both menus at once, which is why both flags are raised
  // again before it is called.
  change().closeFixMenu();
  EXPECT_FALSE(menus.getBool("FixMenuOpen"));
  EXPECT_FALSE(menus.getBool("FixMenu02_Open"));
}

// ---- modes ----

TEST_F(CityTest, TheModeButtonsLockForTheRestOfTheSceneOnceTheLevelPassesTwo) {
  load();
  // The limit is strict: exactly 2 leaves the buttons usable, and a single frame at 2.01 locks
  // them. The five frames at level 0 afterwards show that the lock does not lift when the shaking
  // ends.
  level() = 2;
  run.frames(1);
  EXPECT_TRUE(interactable("Button_change"));
  EXPECT_TRUE(interactable("Button_move"));
  level() = 2.01f;
  run.frames(1);
  level() = 0;
  run.frames(5);
  EXPECT_FALSE(interactable("Button_change"));
  EXPECT_FALSE(interactable("Button_move"));
}

TEST_F(CityTest, ChangeModeHoldsTheLevelAndLocksTheOtherButtonsUntilItEnds) {
  load();
  change().isChangeHouse();
  EXPECT_TRUE(param("active_ChangeMode", "isActiv_ChangeMode"));
  EXPECT_FALSE(param("wait4shake", "isWait4Shake"));
  EXPECT_TRUE(param("volcan", "volcan_disable"));
  EXPECT_TRUE(param("UI_text", "changeB"));
  EXPECT_FALSE(param("UI_text", "changeC"));
  for (const char* b : {"Button_wave", "Button_Vocano", "Button_addGold", "Button_addEnergy", "Button_fault"})
    EXPECT_FALSE(interactable(b)) << b;
  // Far above the 2 that locks the mode buttons. Change mode puts the level back to 0 in its step,
  // and because the lock never sees the 30, the button needed to leave the mode stays usable.
  level() = 30;
  run.frames(1);
  EXPECT_EQ(level(), 0);
  EXPECT_TRUE(interactable("Button_change")) << "the level never passed 2 in a frame step";
  // The same call that entered the mode leaves it. All five buttons come out usable,
  // Button_addGold among them, although the rig started that one locked: leaving switches them on
  // and does not restore an earlier state.
  change().isChangeHouse();
  EXPECT_FALSE(param("active_ChangeMode", "isActiv_ChangeMode"));
  EXPECT_TRUE(param("wait4shake", "isWait4Shake"));
  EXPECT_FALSE(param("volcan", "volcan_disable"));
  EXPECT_FALSE(param("UI_text", "changeB"));
  for (const char* b : {"Button_wave", "Button_Vocano", "Button_addGold", "Button_addEnergy", "Button_fault"})
    EXPECT_TRUE(interactable(b)) << b;
}

TEST_F(CityTest, TheEditButtonInChangeModeUndoesOnlyChangeModesFlagAndIndicator) {
  load();
  pickInChangeMode("House11");
  ASSERT_TRUE(menu().menuOpen);
  // A message reaches every behaviour on the object, so btn_editHouse and edit_house both change
  // their flag. Calling edit().isEditHouse() directly, as other tests do, would change only the
  // first.
  host::sendMessageTo(run.find("Button_move"), "isEditHouse", std::nullopt);  // as the button's press does
  EXPECT_FALSE(change().startChangeHouse);
  EXPECT_FALSE(param("active_ChangeMode", "isActiv_ChangeMode"));
  EXPECT_TRUE(edit().startEditHouse);
  EXPECT_TRUE(run.get<game::edit_house>("Button_move").startEditHouse);
  EXPECT_TRUE(param("active_editMode", "isActiv_EditMode"));
  EXPECT_FALSE(param("wait4shake", "isWait4Shake"));
  for (const char* b : {"Button_wave", "Button_Vocano", "Button_addGold", "Button_addEnergy", "Button_fault"})
    EXPECT_FALSE(interactable(b)) << b;
  // From here on the checks cover what the switch leaves as change mode had set it: the disabled
  // volcano, the hint text and the open menu, even though change mode's own flag is already off.
  EXPECT_TRUE(param("volcan", "volcan_disable"));
  EXPECT_TRUE(param("UI_text", "changeB"));
  EXPECT_TRUE(param("switchMenu", "menuOpening1"));
  EXPECT_TRUE(menu().menuOpen);
  // Entered and left again, change mode undoes the rest.
  change().isChangeHouse();
  EXPECT_FALSE(edit().startEditHouse);
  change().isChangeHouse();
  EXPECT_FALSE(menu().menuOpen);
  EXPECT_FALSE(param("switchMenu", "menuOpening1"));
  EXPECT_FALSE(param("volcan", "volcan_disable"));
}

// Adds a pointer to the city fixture. The events are only queued, so nothing has happened until
// the test runs a frame, and a press and a move that are to be seen separately need a frame
// between them.
class DragTest : public CityTest {
 protected:
  // Pixels from the top left of a world point.
  host::Vec2 screenOf(host::Vec2 world) {
    // The engine gives y measured from the bottom of the screen, while pointer events count from
    // the top, so y is turned over: on a screen 600 high, 450 from the bottom becomes 150 from the
    // top.
    const host::Vec2 s = run.engine->worldToScreen(world);
    return {s.x, static_cast<float>(run.engine->screenHeight()) - s.y};
  }
  void press(host::Vec2 world) { run.engine->queue({host::InputEvent::Kind::PointerDown, screenOf(world)}); }
  void moveTo(host::Vec2 world) { run.engine->queue({host::InputEvent::Kind::PointerMove, screenOf(world)}); }
  void release(host::Vec2 world) { run.engine->queue({host::InputEvent::Kind::PointerUp, screenOf(world)}); }
  game::drag& dragOf(const std::string& building) { return run.get<game::drag>(building); }
};

TEST_F(DragTest, InEditModeABuildingSlidesAlongTheGroundAndADropInTheOpenStaysHome) {
  load();
  edit().isEditHouse();
  // The middle of House11's press collider: the building stands at y -2, and the collider is
  // offset by 0.5 and 1 high, so it reaches from -2 to -1. Taken at its own x, the building ends
  // up exactly at the pointer's x.
  press({-3, -1.5f});
  run.frames(1);
  EXPECT_FALSE(simulated("House11/piece"));
  EXPECT_FALSE(simulated("House39/piece")) << "the first press freezes the whole city";
  EXPECT_TRUE(param("House11", "isActive"));
  moveTo({-2, 2});
  run.frames(1);
  moveTo({-1, 0});
  run.frames(1);
  // A copy, taken before the release, so the checks after it compare with the place where the
  // building was let go. That the building is still there three frames later and that OriginPos
  // equals it show the drop was accepted as the new home.
  const host::Vec3 dropped = run.find("House11").position();
  EXPECT_NEAR(dropped.x, -1, 1e-4f);
  EXPECT_EQ(dropped.y, -2) << "only the pointer's x counts";
  release({-1, 0});
  run.frames(3);
  EXPECT_FALSE(param("House11", "isActive"));
  EXPECT_EQ(dragOf("House11").OriginPos, dropped);
  EXPECT_EQ(run.find("House11").position(), dropped);
  edit().isEditHouse();
  EXPECT_TRUE(simulated("House39/piece"));
}

TEST_F(DragTest, ADropOnAnotherBuildingGlidesHomeAtSixtyUnitsASecondAndStopsExactlyThere) {
  load();
  const host::Vec3 home = dragOf("House11").OriginPos;
  EXPECT_NEAR(home.x, -3, 1e-4f);
  EXPECT_NEAR(home.y, -2, 1e-4f);
  edit().isEditHouse();
  press({-3, -1.5f});
  run.frames(1);
  // The triggers are 1 wide, so House11 at 2.6 covers 2.1 to 3.1 and overlaps House39, which
  // covers 2.5 to 3.5. Both buildings must then show the collision.
  moveTo({2.6f, -1.5f});
  run.frames(2);
  EXPECT_TRUE(param("House11", "isCollide"));
  EXPECT_TRUE(param("House39", "isCollide"));
  release({2.6f, -1.5f});
  run.frames(1);
  EXPECT_FALSE(param("House11", "isCollide"));
  // Released over House39 at x 2.6: 5.6 from home, 2 units a frame at 30 frames a second.
  EXPECT_NEAR(run.find("House11").position().x, home.x + 3.6f, 1e-3f);
  EXPECT_TRUE(dragOf("House11").MovingBack);
  // The distance left goes 5.6, 3.6, 1.6. The third step of 2 units would overshoot by 0.4, so it
  // has to stop at home; that is why the last position is compared exactly and the ones before it
  // with a tolerance.
  run.frames(1);
  EXPECT_NEAR(run.find("House11").position().x, home.x + 1.6f, 1e-3f);
  run.frames(1);
  EXPECT_EQ(run.find("House11").position(), home);
  EXPECT_FALSE(dragOf("House11").MovingBack);
  EXPECT_EQ(dragOf("House11").OriginPos, home);
}

TEST_F(DragTest, APressInChangeModeMovesNothingButItsReleaseAcceptsWhereTheBuildingStands) {
  load();
  change().isChangeHouse();
  run.frames(1);
  // Half a unit away from the home recorded at load, so the check on OriginPos below can tell a
  // home accepted at the release from the old one at 3.
  run.find("House39").setPosition({2.5f, -2, 0});  // pushed aside by a quake, say
  press({2.5f, -1.5f});
  run.frames(1);
  // In edit mode this move would carry the building to x 0. Here it must stay at 2.5, and
  // House11's piece must stay simulated, since only a drag in edit mode freezes the city.
  moveTo({0, -1.5f});
  run.frames(1);
  release({0, -1.5f});
  run.frames(1);
  EXPECT_EQ(run.find("House39").position(), (host::Vec3{2.5f, -2, 0}));
  EXPECT_EQ(dragOf("House39").OriginPos, (host::Vec3{2.5f, -2, 0}));
  EXPECT_TRUE(run.get<game::newTower>("switchMenu").menuOpen) << "the press opened the menu all the same";
  EXPECT_TRUE(simulated("House11/piece"));
}

TEST_F(DragTest, LeavingChangeModeWakesBodiesFrozenByADragInEditMode) {
  load();
  edit().isEditHouse();
  press({-3, -1.5f});
  run.frames(1);
  release({-3, -1.5f});
  run.frames(1);
  // The release has already been handled, so this shows that letting go does not wake the bodies;
  // leaving a mode does.
  ASSERT_FALSE(simulated("House11/piece"));
  change().isChangeHouse();  // edit mode's flag is dropped, the bodies stay frozen
  EXPECT_FALSE(simulated("House11/piece"));
  change().isChangeHouse();
  EXPECT_TRUE(simulated("House11/piece"));
  EXPECT_TRUE(simulated("House39/piece"));
}

// ---- the city name ----

TEST(CityName, TheStoredNameIsShownAndAnEmptyNameIsKept) {
  const char* const rig = R"({"name": "n", "objects": [
    {"name": "InputName", "components": [{"type": "input", "text": "Type a name_"}], "children": [
      {"name": "cityNameText", "components": [{"type": "text", "text": "Tremor"}]}]},
    {"name": "cityT", "components": [{"type": "text", "text": " City"}]},
    {"name": "CityName", "components": [{"behaviour": "btn_name", "fields": {"cityNameT": "/InputName/cityNameText"}}]}]})";
  GameRun run;
  run.loadJson(rig);
  EXPECT_EQ(run.find("cityNameText").get<host::Text>().text, "Tremor")
      << "no stored name: the scene's texts stay";
  EXPECT_EQ(run.find("InputName").get<host::InputField>().text, "Type a name_");
  run.find("cityNameText").get<host::Text>().text = "";
  run.get<game::btn_name>("CityName").saveCityName();
  EXPECT_TRUE(run.engine->store->hasKey("cityNameP"));
  // The name goes straight into the store and the same rig is loaded again, so whatever the texts
  // show now was read back at load and not left over from the first scene.
  run.engine->store->setString("cityNameP", "Port Tremor");
  run.loadJson(rig);
  EXPECT_EQ(run.find("cityNameText").get<host::Text>().text, "Port Tremor");
  EXPECT_EQ(run.find("InputName").get<host::InputField>().text, "Port Tremor");
  EXPECT_EQ(run.get<game::btn_name>("CityName").cityNameString, "Port Tremor");
  run.engine->store->setString("cityNameP", "");
  run.loadJson(rig);
  EXPECT_EQ(run.find("cityNameText").get<host::Text>().text, "");
}

// The name is the input field's 24 characters at most, when read and when written: a stored name
// of 100,000 characters is cut, and never split inside a character.
TEST(CityName, TheNameIsLimitedToTheFieldsLengthWhenReadAndWritten) {
  const char* const rig = R"({"name": "n", "objects": [
    {"name": "InputName", "components": [{"type": "input", "text": "Type a name_"}], "children": [
      {"name": "cityNameText", "components": [{"type": "text", "text": "Tremor"}]}]},
    {"name": "cityT", "components": [{"type": "text", "text": " City"}]},
    {"name": "CityName", "components": [{"behaviour": "btn_name", "fields": {"cityNameT": "/InputName/cityNameText"}}]}]})";
  std::string chinese;
  // Each of these characters takes three bytes in UTF-8, so 30 of them are 90 bytes and the first
  // 24 are 72, the 24 * 3 used below. A limit counted in bytes would keep only 8 characters.
  for (int i = 0; i < 30; ++i) chinese += "震";
  const struct {
    std::string stored;
    std::string shown;
  } cases[] = {
      {std::string(100000, 'x'), std::string(24, 'x')},
      {chinese, chinese.substr(0, 24 * 3)},
      {std::string(24, 'y'), std::string(24, 'y')},
  };
  for (const auto& c : cases) {
    GameRun run;
    run.engine->store->setString("cityNameP", c.stored);
    run.loadJson(rig);
    EXPECT_EQ(run.find("cityNameText").get<host::Text>().text, c.shown);
    EXPECT_EQ(run.find("InputName").get<host::InputField>().text, c.shown);
    // Puts the overlong name directly into the text that is saved, going round the cut made on
    // reading. The stored name is then short only if saveCityName() cuts it as well. The row of
    // exactly 24 must come through unchanged both ways.
    run.find("cityNameText").get<host::Text>().text = c.stored;
    run.get<game::btn_name>("CityName").saveCityName();
    EXPECT_EQ(run.engine->store->getString("cityNameP"), c.shown);
  }
}

TEST(CityName, TraditionalChineseWritesThePromptAndTheCityCharacter) {
  GameRunOptions o;
  o.language = "zh-TW";
  GameRun run(o);
  run.loadJson(R"({"name": "n", "objects": [
    {"name": "InputName", "components": [{"type": "input", "text": "Type a name_"}]},
    {"name": "cityT", "components": [{"type": "text", "text": " City"}]},
    {"name": "CityName", "components": [{"behaviour": "btn_name", "fields": {"cityNameT": "/cityT"}}]}]})");
  EXPECT_EQ(run.find("InputName").get<host::InputField>().text, "在此輸入名稱_");
  EXPECT_EQ(run.find("cityT").get<host::Text>().text, " 市");
}

// ---- the city of "scene-main" ----

class MainCityTest : public ::testing::Test {
 protected:
  void loadMain() {
    run.load("scene-main");
    run.frames(3);
  }
  GameRun run;
};

// No piece sinks while it settles: the initial buildings, then every type placed in the slots of its
// group through the stored layout (two rounds cover the sixteen types).
TEST_F(MainCityTest, EveryBuildingAndEveryTypeRestsOnTheGround) {
  loadMain();
  // Indexed by group, which is the slot's first digit, so entry 0 stays unused: slot 21 goes to 21
  // / 10 = 2.
  std::vector<std::vector<int>> slotsOfGroup(4);
  std::vector<float> slotX(40, 0);
  auto& menu = run.get<game::newTower>("switchMenu");
  for (int slot = 11; slot <= 39; ++slot)
    if (host::GameObject* b = menu.OriginTowers[slot].get()) {
      slotsOfGroup[slot / 10].push_back(slot);
      // Remembered while the scene's own buildings still stand, because the later rounds replace
      // them and every type has to be placed where its slot really is.
      slotX[slot] = b->position().x;
    }
  std::vector<std::vector<int>> typesOfGroup(4);
  for (host::GameObject* b : run.engine->scene().findWithTag("btnTower")) {
    const int type = b->get<game::buttonTower>().thisTowerID;
    // A button's group is the last digit of its menu's name: under HouseMenu2, '2' - '0' gives 2.
    // A menu whose name did not end in a digit from 1 to 3 would give a wrong or invalid index.
    typesOfGroup[b->parent()->name().back() - '0'].push_back(type);
  }
  ASSERT_EQ(typesOfGroup[1].size() + typesOfGroup[2].size() + typesOfGroup[3].size(), 16u);
  // A copy, because reloadScene() below replaces the scene that the menu belongs to. The reference
  // to the menu must not be used after that.
  const std::vector<float> towerY = menu.towerY;
  // Round 0 tests the buildings as the scene has them; rounds 1 and 2 put stored types in their
  // place.
  for (int round = 0; round < 3; ++round) {
    if (round > 0) {
      for (int g = 1; g <= 3; ++g)
        for (size_t i = 0; i < slotsOfGroup[g].size(); ++i) {
          // Carries on through the group's types where the previous round stopped: with 3 slots,
          // round 1 takes types 0 to 2 and round 2 types 3 to 5. Two rounds reach every type only
          // while a group has no more than two types for each slot.
          const size_t t = (round - 1) * slotsOfGroup[g].size() + i;
          if (t >= typesOfGroup[g].size()) continue;
          const int slot = slotsOfGroup[g][i], type = typesOfGroup[g][t];
          run.engine->store->setInt("shellSaveP" + std::to_string(slot), type);
          run.engine->store->setFloat("TowerXP" + std::to_string(slot), slotX[slot]);
          run.engine->store->setFloat("TowerYP" + std::to_string(slot), towerY[type]);
        }
      run.engine->reloadScene();
      run.frames(3);
    }
    // Filled anew in each round and after the reload, since the pointers are those of the current
    // scene's objects.
    std::vector<std::pair<host::GameObject*, float>> start;
    for (host::GameObject* p : run.engine->scene().findWithTag("buildings"))
      start.push_back({p, p->position().y});
    // Guards against a scene without tagged pieces, for which the loop below would check nothing
    // and pass.
    ASSERT_GE(start.size(), 40u);
    run.frames(90);
    for (const auto& [p, y] : start) {
      // A piece may sink far less than it may rise, because sinking is what scores: 0.03 is a
      // tenth of the smallest scoring distance, the big piece's 0.3. The total of 0 below confirms
      // that settling earns nothing.
      EXPECT_GT(p->position().y, y - 0.03f) << p->path() << " sinks as it settles, round " << round;
      EXPECT_LT(p->position().y, y + 0.15f) << p->path() << " jumps as it settles, round " << round;
    }
    EXPECT_EQ(run.get<game::LeaderBoardManager>("/LeaderBoardManager").playerScore, 0) << "round " << round;
  }
  EXPECT_EQ(run.failedLookups(), 0);
}

TEST_F(MainCityTest, ABuildingReplacedInChangeModeIsThereAfterARestart) {
  loadMain();
  // Chosen to lie between the two prices of this menu: T02 can be bought and T18 cannot. A change
  // to either price may call for another amount here.
  run.get<game::gold>("gold").goldInt = 2000;
  run.click("Button_change");
  run.frames(2);
  run.click("/World/City/Building21");
  // The menu needs time to open before its buttons can be clicked with the pointer, as this test
  // does, unlike the small scenes that call OnClick() directly.
  run.frames(15);
  ASSERT_TRUE(run.get<game::newTower>("switchMenu").menuOpen);
  EXPECT_TRUE(run.find("HouseMenu2/Button_T02").get<host::Button>().interactable);
  EXPECT_FALSE(run.find("HouseMenu2/Button_T18").get<host::Button>().interactable);
  run.click("HouseMenu2/Button_T02");
  run.frames(2);
  const float x = run.find("Building_T02(Clone)").position().x;
  EXPECT_FLOAT_EQ(x, run.engine->store->getFloat("TowerXP21"));
  EXPECT_EQ(run.get<game::gold>("gold").goldInt,
            2000 - run.get<game::buttonTower>("HouseMenu2/Button_T02").thisCost);

  // The reload stands for the restart: the scene is built again from its file, and only what the
  // store holds can bring the bought building back in slot 21 at the same x.
  run.engine->reloadScene();
  run.frames(30);
  EXPECT_EQ(run.engine->tryFind("/World/City/Building21"), nullptr);
  host::GameObject& rebuilt = run.find("Building_T02(Clone)");
  EXPECT_FLOAT_EQ(rebuilt.position().x, x);
  EXPECT_EQ(rebuilt.get<game::changeHouse>().thisShellID, 21);
  EXPECT_EQ(run.failedLookups(), 0);
}

}  // namespace
