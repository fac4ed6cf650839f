// Whole quakes end to end: title, quake, wave, repair, report, the next quake; and no lookup the
// code makes ever fails on the shipped scenes.
#include <gtest/gtest.h>

#include "game/economy/leader_board_manager.h"
#include "game/quake/game_manager.h"
#include "game/quake/ui.h"
#include "tests/support/cycle_driver.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::CycleDriver;
using testing_support::GameRun;

TEST(Cycle, TitleQuakeWaveRepairReportAndTheNextQuakeWithoutAFailedLookup) {
  GameRun run;
  run.engine->store->setInt("goldSave", 1000000);  // enough for every repair
  run.load("scene-title");
  for (int i = 0; i < 900 && run.engine->scene().name() == "scene-title"; ++i) {
    run.engine->setAcceleration({i % 2 ? 1.2f : -1.2f, 0, 0});
    if (i % 5 == 0) run.tap();
    run.frames(1);
  }
  ASSERT_EQ(run.engine->scene().name(), "scene-main");
  CycleDriver driver(*run.engine);
  for (int quake = 0; quake < 2; ++quake) {
    const int frames = driver.playOneQuake([&] { run.frames(1); });
    ASSERT_LT(frames, 6000) << "quake " << quake << " never reached the next scene";
  }
  EXPECT_GE(run.get<game::GameManager>("GameManager").fixTimes, 2);
  EXPECT_GT(run.engine->store->getInt("scoreSave"), 0);
  for (const auto& line : run.engine->log.lines()) EXPECT_NE(line.rfind("lookup failed: ", 0), 0u) << line;
}

}  // namespace
