// The main scene on every screen shape the game supports: the whole city in view, every button on
// the screen and clear of the desktop's shaking hint, and no sky where the ground should be.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop/shake_hint.h"
#include "app/render/font_finder.h"
#include "app/render/scene_renderer.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace app {
namespace {

using testing_support::GameRun;

TEST(CameraFit, NarrowScreensShowMoreHeightAndWideOnesStopAtTheBars) {
  host::Camera camera;
  camera.orthographicSize = 5.5f;
  camera.minHalfWidth = 9.78f;
  camera.maxHalfWidth = 10.8f;
  struct Case {
    float w, h, halfHeight, halfWidth;
  };
  // At 960x720 the half width would be 5.5 * 4/3 = 7.33, under the minimum, so the half height
  // grows to 9.78 * 3/4 = 7.335. At 1280x548 it would be 12.85, over the maximum, so it stops at
  // 10.8 and the half height stays 5.5.
  for (const Case& c :
       {Case{1280, 720, 5.5f, 9.778f}, Case{960, 720, 7.335f, 9.78f}, Case{2048, 1536, 7.335f, 9.78f},
        Case{1280, 548, 5.5f, 10.8f}, Case{1100, 560, 5.5f, 10.8f}, Case{500, 1000, 19.56f, 9.78f}}) {
    EXPECT_NEAR(camera.halfHeightOn(c.w, c.h), c.halfHeight, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(camera.halfWidthOn(c.w, c.h), c.halfWidth, 0.01f) << c.w << "x" << c.h;
  }
}

// Counts the presses its object takes.
class PressCounter : public host::Behaviour {
 public:
  int presses = 0;
  void onMouseDown() override { ++presses; }
  static void registerClass(host::ClassBuilder<PressCounter>&) {}
};
// Registering the class under this name lets the scene JSON below attach it as a behaviour.
const host::ClassRegistration<PressCounter> pressCounterRegistration("PressCounter");

TEST(CameraFit, WhatTheBarsHideTakesNoPress) {
  GameRun game;
  game.engine->setScreenSize(1280, 548);
  game.loadJson(R"({"name": "bars", "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48],
     "components": [{"type": "camera", "size": 5.5, "minHalfWidth": 9.78, "maxHalfWidth": 10.8}]},
    {"name": "shown", "position": [10.5, 0, 0], "components": [{"type": "body", "bodyType": "static"},
      {"type": "collider", "shape": "box", "size": [0.4, 1]}, {"behaviour": "PressCounter"}]},
    {"name": "hidden", "position": [11.5, 0, 0], "components": [{"type": "body", "bodyType": "static"},
      {"type": "collider", "shape": "box", "size": [0.4, 1]}, {"behaviour": "PressCounter"}]}]})");
  game.frames(1);
  // With 548 pixels for 11 units, a unit is 49.8 pixels and the picture ends at 640 + 10.8 * 49.8
  // = 1178. The box at 10.5 is centred on 1163, in view; the one at 11.5 is centred on 1213,
  // inside the window but under the bar.
  for (const char* name : {"shown", "hidden"}) {
    const host::Vec2 at = game.engine->worldToScreen(game.find(name).position().xy());
    ASSERT_LT(at.x, 1280) << name;
    // worldToScreen counts y up from the bottom edge, and tap takes it from the top.
    game.tap(at.x, 548 - at.y);
    game.frames(1);
  }
  EXPECT_EQ(game.get<PressCounter>("shown").presses, 1);
  EXPECT_EQ(game.get<PressCounter>("hidden").presses, 0);
}

TEST(CameraFit, ScoreBadgesInTheWorldDrawUnderTheScreensCanvases) {
  GameRun game;
  game.load("scene-main");
  // Comparing the highest world canvas with the lowest screen canvas settles the order of every
  // pair at once. The badge count keeps the test from passing on a scene that has none.
  int worldTop = -1000000, screenBottom = 1000000, badges = 0;
  for (const host::GameObject* o : game.engine->scene().allObjects())
    if (const auto* c = o->tryGet<host::Canvas>()) {
      if (c->worldSpace) {
        worldTop = std::max(worldTop, c->sortingOrder);
        ++badges;
      } else {
        screenBottom = std::min(screenBottom, c->sortingOrder);
      }
    }
  ASSERT_GT(badges, 10);
  EXPECT_LT(worldTop, screenBottom);
}

struct Shape {
  int width, height;
};

// Each test gets its own game, with the screen size set before the main scene loads. The 30 frames
// let the scene run a little before anything is measured.
class Layout : public ::testing::TestWithParam<Shape> {
 protected:
  Layout() {
    game.engine->setScreenSize(GetParam().width, GetParam().height);
    game.load("scene-main");
    game.frames(30);
  }

  float width() const { return static_cast<float>(GetParam().width); }
  float height() const { return static_cast<float>(GetParam().height); }
  const host::Camera& camera() { return game.find("/Main Camera").get<host::Camera>(); }

  // Whether a world point is drawn: on the screen and not under the bars of a wide one.
  bool inView(host::Vec2 world) {
    const float halfWidth = camera().halfWidthOn(width(), height());
    const float halfHeight = camera().halfHeightOn(width(), height());
    const host::Vec3 eye = game.find("/Main Camera").position();
    return std::abs(world.x - eye.x) <= halfWidth && std::abs(world.y - eye.y) <= halfHeight;
  }

  // The buttons of the HUD that are drawn now, as screen boxes from the top left.
  std::vector<std::pair<std::string, SDL_FRect>> buttons() {
    std::vector<std::pair<std::string, SDL_FRect>> out;
    for (const host::GameObject* o : game.engine->scene().allObjects()) {
      host::Vec2 min, max;
      // Buttons that take no hits or have no rectangle are left out. widgetRect's y runs upwards,
      // so a box's top is the height minus max.y: on a 720-pixel screen a max.y of 700 gives 20.
      if (o->tryGet<host::Button>() && game.engine->widgetTakesHits(*o) &&
          game.engine->widgetRect(*o, min, max))
        out.push_back({o->name(), {min.x, height() - max.y, max.x - min.x, max.y - min.y}});
    }
    return out;
  }

  // The hint's text at its 16-pixel size, measured in the game's font as the desktop draws it.
  static SDL_Point hintText(const std::string& text) {
    // SDL_ttf must be running before a font is opened, and it may already be. Without a font the
    // size stays zero, which the caller's check on size.x reports as "no font".
    if (!TTF_WasInit()) TTF_Init();
    const std::optional<FontFace> face = findGameFont();
    if (!face) return {0, 0};
    TTF_Font* font = TTF_OpenFontIndex(face->file.c_str(), 16, face->index);
    SDL_Point size{0, 0};
    if (font) TTF_SizeUTF8(font, text.c_str(), &size.x, &size.y);
    if (font) TTF_CloseFont(font);
    return size;
  }

  // Pixels of the sky's colours below the world height y, in a picture of the world alone (the
  // canvases' buttons would hide what lies behind them).
  int skyPixelsBelow(float y) {
    // The canvases are switched off in the live scene and stay off, so anything that needs the
    // buttons has to be measured before this call.
    for (host::GameObject* o : game.engine->scene().allObjects())
      if (auto* c = o->tryGet<host::Canvas>(); c && !c->worldSpace) c->enabled = false;
    SceneRenderer renderer(GetParam().width, GetParam().height);
    renderer.draw(*game.engine);
    SDL_Surface* s = renderer.surface();
    const int top = static_cast<int>(height() - game.engine->worldToScreen({0, y}).y);
    EXPECT_GT(top, 0);
    EXPECT_LT(top, GetParam().height);
    // The dark end of the gradient, #5fa8e8, is (95, 168, 232) and just passes the three limits
    // below; the pale end passes them easily. One pixel in nine is looked at, so the result is a
    // sample count and not an area.
    int sky = 0;
    for (int row = std::max(top, 0); row < GetParam().height; row += 3)
      for (int x = 0; x < GetParam().width; x += 3) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[row * s->pitch / 4 + x], s->format, &r, &g, &b);
        // The sky's gradient runs from #5fa8e8 to #cfe8f7; the river and the sea are darker blues.
        sky += b >= 225 && g >= 160 && r >= 90;
      }
    return sky;
  }

  GameRun game;
};

TEST_P(Layout, TheHarbourAndTheWholeCityAreInView) {
  const host::Vec3 lighthouse = game.find("/Harbour/lighthouse").position();
  for (const host::Vec2 p : {host::Vec2{lighthouse.x - 0.22f, lighthouse.y},
                             host::Vec2{lighthouse.x + 0.22f, lighthouse.y + 1.9f}})
    EXPECT_TRUE(inView(p)) << "the lighthouse at " << p.x << "," << p.y;
  EXPECT_TRUE(inView(game.find("/tasumi/wave_base-01/boat").position().xy()));
  // Every building stands in view and right of the power buttons, which cover the far left.
  float buttonsRight = 0;
  for (const auto& [name, box] : buttons())
    if (name == "Button_auto" || name == "Button_Vocano")
      buttonsRight = std::max(buttonsRight, box.x + box.w);
  ASSERT_GT(buttonsRight, 0);
  const auto& city = game.find("/World/City").children();
  ASSERT_GE(city.size(), 12u);
  for (const host::GameObject* b : city) {
    const host::Vec2 foot = b->position().xy();
    EXPECT_TRUE(inView(foot)) << b->name();
    // A building's foot may lie a little under the buttons' right edge: 40 pixels on a screen 720
    // high, scaled with the height, so 85 pixels at 1536.
    EXPECT_GT(game.engine->worldToScreen(foot).x, buttonsRight - 40 * height() / 720) << b->name();
  }
}

TEST_P(Layout, EveryButtonIsOnTheScreenAndClearOfTheShakeHint) {
  for (const char* language : {"en", "zh-TW"}) {
    const std::string text =
        host::StringTable::load(app::langDirectory(), language).text("desktop.shakeHint");
    const SDL_Point size = hintText(text);
    ASSERT_GT(size.x, 0) << "no font";
    const HintBox hint = placeShakeHint(*game.engine, static_cast<float>(size.x), static_cast<float>(size.y));
    EXPECT_GE(hint.x, 0);
    EXPECT_GE(hint.y, 0);
    EXPECT_LE(hint.x + hint.w, width());
    EXPECT_LE(hint.y + hint.h, height());
    // The box is the text plus 16 pixels, scaled by the tighter side of the screen against
    // 1280x720. At 960x720 the scale is min(0.75, 1), so a text 300 wide gives a box of 316 * 0.75
    // = 237.
    EXPECT_NEAR(hint.w / static_cast<float>(size.x + 16), std::min(width() / 1280, height() / 720), 0.01f);
    const auto all = buttons();
    ASSERT_GE(all.size(), 10u);
    for (const auto& [name, b] : all) {
      EXPECT_GE(b.x, 0) << name;
      EXPECT_GE(b.y, 0) << name;
      EXPECT_LE(b.x + b.w, width() + 0.5f) << name;
      EXPECT_LE(b.y + b.h, height() + 0.5f) << name;
      // Two boxes overlap when they do so on both axes; with strict comparisons, boxes that only
      // touch are clear of each other.
      const bool covered =
          hint.x < b.x + b.w && b.x < hint.x + hint.w && hint.y < b.y + b.h && b.y < hint.y + hint.h;
      EXPECT_FALSE(covered) << name << " under the " << language << " hint";
    }
  }
}

TEST_P(Layout, NoSkyShowsUnderTheStreet) {
  EXPECT_EQ(skyPixelsBelow(-3.7f), 0);
}

TEST_P(Layout, TheTitleShowsEarthUnderItsRoad) {
  // This replaces the main scene that the fixture loaded, keeping the same screen size, so the sky
  // is counted through the title's own camera.
  game.load("scene-title");
  game.frames(2);
  EXPECT_EQ(skyPixelsBelow(-4.4f), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layout,
                         ::testing::Values(Shape{960, 720}, Shape{1280, 720}, Shape{1280, 548},
                                           Shape{2048, 1536}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, which is why the sizes are joined by the letter x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace app
