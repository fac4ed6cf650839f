// Every dialog of "scene-main" dims the game behind it alike: rendered with each dialog open, a patch
// of sky that no dialog covers is shaded to the same colour.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/render/scene_renderer.h"
#include "host/animator.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

struct Rgb {
  int r, g, b;
};

// The top left corner of the sky, between the counters and the leaderboard button.
Rgb skyPatch(app::SceneRenderer& renderer, host::Engine& engine) {
  renderer.draw(engine);
  SDL_Surface* s = renderer.surface();
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[8 * s->pitch / 4 + 640], s->format, &r, &g, &b);
  return {r, g, b};
}

TEST(DialogDim, EveryDialogShadesTheGameBehindItAlike) {
  struct Dialog {
    const char* owner;
    const char* param;
  };
  const Dialog dialogs[] = {
      {"/Canvas-top/Menu02", "dailyE_open"},      {"/Canvas-top/Menu02", "dailyG_open"},
      {"/Canvas-top/Menu02", "EQreport_open"},    {"/Canvas-top/Menu02", "volcano_open"},
      {"/Canvas-top/Menu02", "Sshake_open"},      {"/Canvas-top/Menu02", "fault_open"},
      {"/Canvas-top/Menu03", "addGold_open"},     {"/Canvas-top/Menu03", "addEnergy_open"},
      {"/Canvas-top/Menu03", "leaderBoard_open"}, {"/Canvas-top/Menu03", "lowBattery_open"},
      {"/Canvas-top/switchMenu", "autoOpen"},     {"/Canvas-top/switchMenu", "menuOpening1"},
      {"/Canvas-top/switchMenu", "FixMenuOpen"},  {"/Canvas-top/switchMenu", "FixMenu02_Open"},
  };
  GameRun run;
  run.load("scene-main");
  run.frames(5);
  app::SceneRenderer renderer(1280, 720);
  const Rgb clear = skyPatch(renderer, *run.engine);
  // The shade's colour over that sky at its strength: #1b1f2a at 0.45.
  const Rgb expected{static_cast<int>(clear.r * 0.55 + 27 * 0.45),
                     static_cast<int>(clear.g * 0.55 + 31 * 0.45),
                     static_cast<int>(clear.b * 0.55 + 42 * 0.45)};
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(std::string(d.owner) + " " + d.param);
    host::Animator& animator = run.find(d.owner).get<host::Animator>();
    animator.setBool(d.param, true);
    run.frames(15);
    const Rgb dimmed = skyPatch(renderer, *run.engine);
    EXPECT_NEAR(dimmed.r, expected.r, 3);
    EXPECT_NEAR(dimmed.g, expected.g, 3);
    EXPECT_NEAR(dimmed.b, expected.b, 3);
    animator.setBool(d.param, false);
    run.frames(15);
    const Rgb after = skyPatch(renderer, *run.engine);
    EXPECT_NEAR(after.r, clear.r, 1);
    EXPECT_NEAR(after.b, clear.b, 1);
  }
}

}  // namespace
