// Damaged or extreme stored values: the game starts from them soundly and stores nothing worse.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "game/disasters/btn_volcano.h"
#include "game/economy/energy.h"
#include "game/economy/gold.h"
#include "game/economy/leader_board_manager.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

// The value is stored before the scene loads, because the scene's objects read their saves as they
// start. An infinite float has no int value in C++, so both infinities have to be dropped before a
// whole number can be shown: energyF and energyInt both end at 0.
TEST(StoredValues, EnergyThatIsNotAFiniteNumberCountsAsNone) {
  for (const float stored :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    GameRun run;
    run.engine->store->setFloat("energySave", stored);
    run.load("scene-main");
    run.frames(2);
    const auto& e = run.get<game::energy>("energy");
    EXPECT_EQ(e.energyF, 0) << stored;
    EXPECT_EQ(e.energyInt, 0) << stored;
  }
}

// INT_MAX + 1000 would overflow a signed int, which is undefined in C++, so both additions have to
// stop at INT_MAX.
TEST(StoredValues, ExtremeWholeNumbersNeitherWrapNorBreakTheScene) {
  GameRun run;
  run.engine->store->setInt("goldSave", INT_MAX);
  run.engine->store->setInt("scoreSave", INT_MAX);
  run.engine->store->setInt("VcountP", INT_MIN);
  run.load("scene-main");
  run.frames(2);
  run.send("gold", "add1000Gold");
  run.frames(1);
  EXPECT_EQ(run.get<game::gold>("gold").goldInt, INT_MAX);
  auto& board = run.get<game::LeaderBoardManager>("LeaderBoardManager");
  EXPECT_EQ(board.playerScore, INT_MAX);
  game::addExperience(board.playerScore, 50);  // as a sinking piece or the boat would
  EXPECT_EQ(board.playerScore, INT_MAX);
  EXPECT_EQ(run.failedLookups(), 0);

  // From here the first run is left alone: a second engine exists now.
  GameRun low;
  low.engine->store->setInt("goldSave", INT_MIN);
  low.load("scene-main");
  low.frames(1);
  EXPECT_EQ(low.engine->store->getInt("goldSave"), 0);  // a negative amount is stored back as 0
}

// A text stored under a number's key must read as no save. The fresh run gives the values to
// expect, and sceneGold is copied out before the second run starts.
TEST(StoredValues, AKeyOfAnotherKindKeepsTheScenesValue) {
  GameRun fresh;
  fresh.load("scene-main");
  const int sceneGold = fresh.get<game::gold>("gold").goldInt;
  GameRun run;
  run.engine->store->setString("goldSave", "lots");
  run.engine->store->setString("energySave", "full");
  run.load("scene-main");
  run.frames(1);
  EXPECT_EQ(run.get<game::gold>("gold").goldInt, sceneGold);
  EXPECT_EQ(run.get<game::energy>("energy").energyInt, fresh.get<game::energy>("energy").energyInt);
}

}  // namespace
