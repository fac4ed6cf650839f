// What tells a new player what to do on "scene-main": the names on the icon buttons in the device's
// language, the prompt of each mode while it is on, and the mark of a tap that shakes the city.
#include <gtest/gtest.h>

#include <string>

#include "game/disasters/btn_wave.h"
#include "game/quake/shake_degree_ui.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;

std::string label(GameRun& run, const std::string& path) {
  return run.get<host::Text>(path).text;
}

TEST(Guidance, TheIconButtonsAreNamedInTheDevicesLanguage) {
  struct Case {
    const char* language;
    const char* autoQuake;
    const char* superShake;
    const char* move;
  };
  for (const Case& c : {Case{"en", "Auto", "Super shake", "Move"}, Case{"zh-TW", "自動", "超級震波", "移動"},
                        Case{"zh-Hant", "自動", "超級震波", "移動"}}) {
    SCOPED_TRACE(c.language);
    GameRunOptions o;
    o.language = c.language;
    GameRun run(o);
    run.load("scene-main");
    run.frames(1);
    EXPECT_EQ(label(run, "/Canvas/Button_auto/label"), c.autoQuake);
    EXPECT_EQ(label(run, "/Canvas/Button_wave/label"), c.superShake);
    EXPECT_EQ(label(run, "/Canvas/Button_move/label/Text"), c.move);
    for (const char* button : {"Button_Vocano", "Button_fault"})
      EXPECT_FALSE(label(run, std::string("/Canvas/") + button + "/label").empty()) << button;
    EXPECT_FALSE(label(run, "/Canvas/Button_change/label/Text").empty());
    EXPECT_EQ(run.failedLookups(), 0);
  }
}

// The prompt is drawn while its panel has grown to full size and hidden once it has shrunk away.
float promptScale(GameRun& run) {
  return run.find("/Canvas/UI_text/MoveHint").localScale().x;
}

TEST(Guidance, MoveModeShowsItsPromptWhileItIsOn) {
  GameRun run;
  run.load("scene-main");
  run.frames(5);
  EXPECT_EQ(promptScale(run), 0);
  EXPECT_EQ(label(run, "/Canvas/UI_text/MoveHint/Text"), "Drag a building to move it");

  run.click("/Canvas/Button_move");
  run.frames(15);
  EXPECT_FLOAT_EQ(promptScale(run), 1);
  run.click("/Canvas/Button_move");
  run.frames(15);
  EXPECT_EQ(promptScale(run), 0);

  // Change mode takes over: its own prompt replaces this one.
  run.click("/Canvas/Button_move");
  run.frames(15);
  run.click("/Canvas/Button_change");
  run.frames(15);
  EXPECT_EQ(promptScale(run), 0);
  EXPECT_FLOAT_EQ(run.find("/Canvas/UI_text/HintE").localScale().x, 1);
  EXPECT_EQ(run.failedLookups(), 0);
}

// A tap during a hand-shaken quake leaves a small mark under the finger that soon goes; Super shake's
// ripple comes on top of it by its own rule, and a tap before any quake leaves nothing.
TEST(Guidance, ATapThatShakesTheCityLeavesAShortMark) {
  struct Case {
    float level;
    int superShakes;
    bool mark, ripple;
  };
  for (const Case& c : {Case{0, 0, false, false}, Case{5, 0, true, false}, Case{5, 1, true, true}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", super shakes " << c.superShakes);
    GameRun run;
    run.load("scene-main");
    run.frames(5);
    run.get<game::btn_wave>("Button_wave").waveCount = c.superShakes;
    run.get<game::shakeDegreeUI>("Main Camera").currentLevel = c.level;
    run.tap(800, 300);
    run.frames(1);
    host::GameObject* mark = run.engine->tryFind("TouchMark(Clone)");
    ASSERT_EQ(mark != nullptr, c.mark);
    EXPECT_EQ(run.engine->tryFind("ClickWave(Clone)") != nullptr, c.ripple);
    if (mark) {
      // Under the finger: the screen's rows count from the bottom for the projection.
      const host::Vec3 at = run.engine->screenToWorld({800, 720 - 300, 15.48f});
      EXPECT_NEAR(mark->position().x, at.x, 0.05f);
      EXPECT_NEAR(mark->position().y, at.y, 0.05f);
      run.frames(15);
      EXPECT_EQ(run.engine->tryFind("TouchMark(Clone)"), nullptr);
    }
    EXPECT_EQ(run.failedLookups(), 0);
  }
}

}  // namespace
