/*
 * Draws small scenes built in code and checks the resulting pixels. The fixture pairs an engine,
 * holding an empty scene and a camera, with a renderer of the same size; a test adds objects
 * through the helpers, calls draw(), and reads the surface through pixel() or drawnPixels(), which
 * show the latest draw only. Expected positions come from the camera's 11 units of height, and
 * expected colours from the 0 to 1 components times 255. Other tests put Painter and TextCache
 * straight on software SDL surfaces, and saved screenshots are decoded again and compared with the
 * surface.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/render/font_finder.h"
#include "app/render/painter.h"
#include "app/render/png_writer.h"
#include "app/render/scene_renderer.h"
#include "app/render/text_cache.h"
#include "host/audio.h"
#include "host/engine.h"
#include "host/widgets.h"
#include "tests/support/temp_dirs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using host::Color;
using host::GameObject;

constexpr int kWidth = 640, kHeight = 360;
// In bytes this is (51, 102, 204), the background that the tests below compare with.
const Color kSky{0.2f, 0.4f, 0.8f, 1};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// An engine on an empty scene file, with a camera showing x -9.8..9.8 and y -5.5..5.5.
class RenderTest : public ::testing::Test {
 protected:
  // Static, because its result is needed to construct the engine. The process id keeps test
  // programs that run side by side out of each other's folder, and the screenshot tests write into
  // this same folder, so its name must match theirs. The temporary stream closes at the end of its
  // statement, so the scene file is complete before the engine starts.
  static host::EngineConfig config() {
    const fs::path dir = testing_support::removedAtExit(fs::temp_directory_path() /
                                                        ("tremor-render-test-" + std::to_string(::getpid())));
    fs::create_directories(dir);
    std::ofstream(dir / "empty.json") << R"({"name": "empty", "objects": []})";
    host::EngineConfig c;
    c.scenesDir = dir.string();
    c.screenWidth = kWidth;
    c.screenHeight = kHeight;
    return c;
  }

  RenderTest() : engine(config()), renderer(kWidth, kHeight) {
    engine.loadSceneNow("empty");
    GameObject& cam = scene().create("Main Camera");
    cam.setPosition({0, 0, -15.48f});
    cam.add<host::Camera>().background = kSky;
  }

  host::Scene& scene() { return engine.scene(); }

  // Returns the component so that a test can go on to set its size, shape or points. Calls with
  // equal orders stack in the order they are made.
  host::SpriteRenderer& sprite(const std::string& name, host::Vec3 at, Color color, int order = 0) {
    GameObject& o = scene().create(name);
    o.setPosition(at);
    auto& s = o.add<host::SpriteRenderer>();
    s.color = color;
    s.sortingOrder = order;
    return s;
  }

  // Creates the canvas on first use and returns the same one afterwards, so all widgets of a test
  // share it and a CanvasScaler added to it applies to them all.
  GameObject& canvas() {
    if (GameObject* c = scene().find("Canvas")) return *c;
    GameObject& c = scene().create("Canvas");
    c.add<host::Canvas>();
    return c;
  }

  // The position is an offset from the parent's centre with y upwards, in reference pixels.
  GameObject& widget(const std::string& name, GameObject& parent, host::Vec2 size, host::Vec2 at = {}) {
    GameObject& o = scene().create(name, &parent);
    auto& r = o.add<host::RectTransform>();
    r.size = size;
    r.anchoredPosition = at;
    return o;
  }

  // Yellow differs from the sky in every channel, so the text's pixels are easy to tell from the
  // background. Each call adds another label; tests that change the text keep the reference and
  // edit it.
  host::Text& label(const std::string& text) {
    auto& t = widget("Label", canvas(), {600, 200}).add<host::Text>();
    t.text = text;
    t.fontSize = 90;
    t.color = {1, 1, 0, 1};
    return t;
  }

  void draw() { renderer.draw(engine); }

  // The pitch is in bytes, so it is divided by 4 to step through 32-bit pixels. SDL_GetRGB decodes
  // by the surface's own format, so the channel order does not matter here.
  Rgb pixel(int x, int y) const {
    SDL_Surface* s = renderer.surface();
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
    return {r, g, b};
  }

  // Pixels that differ from the sky, and the set of their positions, over the whole picture.
  std::vector<int> drawnPixels() const {
    std::vector<int> at;
    // The top left pixel stands for the sky, so a test that uses this must leave that corner
    // empty. Positions are packed as y * 640 + x; callers unpack them with % and /.
    const Rgb sky = pixel(0, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (!(pixel(x, y) == sky)) at.push_back(y * kWidth + x);
    return at;
  }

  host::Engine engine;
  SceneRenderer renderer;
};

// The tolerance applies to each channel separately; the default of 3 absorbs rounding when colours
// are scaled or blended.
bool near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST_F(RenderTest, DrawsSpritesThroughTheCameraAndWidgetsOnTheCanvas) {
  // Three units high and centred at y -4, the ground covers -5.5 to -2.5 and so reaches the bottom
  // edge, where it is sampled 5 pixels up.
  sprite("ground", {0, -4, 0}, {0.3f, 0.6f, 0.2f, 1}).size = {30, 3};
  auto& sun = sprite("sun", {3, 2, 0}, {1, 0.9f, 0.2f, 1});
  sun.shape = host::SpriteRenderer::Shape::Circle;
  auto& roof = sprite("roof", {-5, 0, 0}, {0.8f, 0.2f, 0.1f, 1});
  roof.shape = host::SpriteRenderer::Shape::Polygon;
  roof.points = {{-1, 0}, {1, 0}, {0, 1}};
  GameObject& panel = widget("Panel", canvas(), {200, 100}, {400, 200});  // right of and above the centre
  panel.add<host::Image>().color = {0.9f, 0.9f, 0.95f, 1};
  draw();

  ASSERT_EQ(renderer.surface()->w, kWidth);
  ASSERT_EQ(renderer.surface()->h, kHeight);
  // A world unit is 360 / 11 = 32.7 pixels. The sun at (3, 2) is therefore sampled at (320 + 98,
  // 180 - 65) = (418, 115); the y term is subtracted because rows count downwards.
  const float ppu = kHeight / 11.0f;
  EXPECT_TRUE(near(pixel(kWidth / 2 + static_cast<int>(3 * ppu), kHeight / 2 - static_cast<int>(2 * ppu)),
                   {255, 230, 51}));
  EXPECT_TRUE(near(pixel(kWidth / 2, kHeight - 5), {77, 153, 51}));
  EXPECT_TRUE(near(pixel(kWidth / 2 - static_cast<int>(5 * ppu), kHeight / 2 - static_cast<int>(0.3f * ppu)),
                   {204, 51, 26}));
  // The canvas maps 720 reference pixels to the screen's 360.
  EXPECT_TRUE(near(pixel(kWidth / 2 + 200, kHeight / 2 - 100), {230, 230, 242}));
  EXPECT_TRUE(near(pixel(10, 10), {51, 102, 204}));
}

TEST_F(RenderTest, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
  struct Case {
    int firstOrder, secondOrder;
    bool firstOnTop;
  };
  // The squares cover x -2 to 2 and -1.5 to 2.5, so the pixel just right of the centre lies in
  // both and shows the upper one. The pair -2 and -3 checks that orders below zero compare in the
  // same way.
  for (const Case c : {Case{1, 0, true}, Case{0, 1, false}, Case{0, 0, false}, Case{-2, -3, true}}) {
    // The loop walks a copy of the root list, so destroying objects cannot upset it. The camera
    // stays, and removeDestroyed() clears the others away before the next pair is made.
    for (GameObject* o : std::vector<GameObject*>(scene().roots()))
      if (o->name() != "Main Camera") scene().destroy(*o);
    scene().removeDestroyed();
    sprite("first", {0, 0, 0}, {1, 0, 0, 1}, c.firstOrder).size = {4, 4};
    sprite("second", {0.5f, 0, 0}, {0, 1, 0, 1}, c.secondOrder).size = {4, 4};
    draw();
    EXPECT_EQ(pixel(kWidth / 2 + 5, kHeight / 2), c.firstOnTop ? (Rgb{255, 0, 0}) : (Rgb{0, 255, 0}))
        << c.firstOrder << " vs " << c.secondOrder;
  }
}

// An opaque backdrop that fills the screen (the sky) is drawn without clearing the background under
// it; one that falls short anywhere leaves the camera's background there, never the last frame.
TEST_F(RenderTest, OnlyABackdropThatFillsTheScreenSparesTheBackground) {
  struct Case {
    const char* what;
    host::Vec2 size;
    float alpha, roll;
    bool fills;
  };
  const Rgb red{255, 0, 0}, green{0, 128, 0}, sky{51, 102, 204};
  // The view is 19.56 by 11 units. A backdrop of 20 by 11.2 just covers it, and one 19 wide leaves
  // about 9 pixels bare on each side. With the camera turned by 20 degrees, a corner at (9.78,
  // 5.5) lies up to 11.07 sideways or 8.5 upwards in the backdrop's axes, outside its half size of
  // 10.5 by 6.
  for (const Case c : {Case{"fills it", {20, 11.2f}, 1, 0, true}, Case{"too narrow", {19, 12}, 1, 0, false},
                       Case{"translucent", {30, 20}, 0.5f, 0, false},
                       Case{"turned with the camera", {21, 12}, 1, 20, false}}) {
    for (GameObject* o : std::vector<GameObject*>(scene().roots()))
      if (o->name() != "Main Camera") scene().destroy(*o);
    scene().removeDestroyed();
    scene().find("Main Camera")->setRotation(c.roll);
    // Red fills the whole picture first, even for the turned camera, so any pixel the next draw
    // fails to paint would still be red.
    sprite("last frame's picture", {0, 0, 0}, {1, 0, 0, 1}).size = {60, 60};
    draw();
    ASSERT_EQ(pixel(0, 0), red);
    scene().destroy(*scene().find("last frame's picture"));
    scene().removeDestroyed();
    sprite("backdrop", {0, 0, 0}, {0, 0.5f, 0, c.alpha}).size = c.size;
    draw();
    const Rgb corners[] = {pixel(0, 0), pixel(kWidth - 1, 0), pixel(0, kHeight - 1),
                           pixel(kWidth - 1, kHeight - 1)};
    int showingSky = 0;
    for (const Rgb& corner : corners) {
      EXPECT_NE(corner, red) << c.what;
      if (c.fills) {
        EXPECT_EQ(corner, green) << c.what;
      }
      showingSky += corner == sky ? 1 : 0;
    }
    // Only an opaque backdrop leaves the plain sky colour where it falls short; through the
    // translucent one the sky is mixed with green.
    if (!c.fills && c.alpha == 1) {
      EXPECT_GE(showingSky, 2) << c.what;
    }
    if (c.alpha < 1) {
      // Half of the green (0, 128, 0) over half of the sky (51, 102, 204) makes (26, 115, 102). A
      // blend over the last frame's red would be far from this.
      EXPECT_TRUE(near(corners[0], {26, 115, 102})) << c.what;
    }
  }
}

TEST_F(RenderTest, TranslucentShapesShowNoSeamsInside) {
  // A turned L: not convex, so it is filled in several pieces that meet along slanted edges,
  // every one of them on the same background. A seam would blend twice and show darker.
  auto& l = sprite("L", {0, 0, 0}, {1, 1, 1, 0.5f});
  l.shape = host::SpriteRenderer::Shape::Polygon;
  l.points = {{-3, -3}, {3, -3}, {3, -1}, {-1, -1}, {-1, 3}, {-3, 3}};
  l.gameObject().setRotation(17);
  draw();
  // Two units left of the centre lies within the upright arm, even after the turn. Half white over
  // the sky gives (51 + 255) / 2 = 153, and likewise 179 and 230.
  const Rgb inside = pixel(kWidth / 2 - static_cast<int>(2 * kHeight / 11.0f), kHeight / 2);
  EXPECT_TRUE(near(inside, {153, 179, 230}));
  int odd = 0, checked = 0;
  const float ppu = kHeight / 11.0f;
  for (float u = -2.8f; u <= 2.8f; u += 0.05f)
    for (float v = -2.8f; v <= 2.8f; v += 0.05f) {
      // Points are taken in the shape's own axes and kept 0.2 units, about 6 pixels, inside the
      // outline, so blended rims are never sampled. The region still crosses the places where the
      // inner pieces meet.
      const bool inL = (v <= -1.2f && v >= -2.8f) || (u <= -1.2f && u >= -2.8f);
      if (!inL) continue;
      // The same 17 degrees as the object turns each sample from the shape's axes into the
      // world's.
      const host::Vec2 w = host::rotate({u, v}, 17);
      const int x = kWidth / 2 + static_cast<int>(std::lround(w.x * ppu));
      const int y = kHeight / 2 - static_cast<int>(std::lround(w.y * ppu));
      ++checked;
      if (!(pixel(x, y) == inside)) ++odd;
    }
  // Guards against a loop that samples next to nothing and so finds no odd pixel.
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(odd, 0);
}

// Covers four ways to hide a thing: a disabled sprite, an inactive parent, a widget scaled to zero
// and a disabled text. All share one picture, so a single stray pixel from any of them fails the
// test.
TEST_F(RenderTest, HiddenThingsAreNotDrawn) {
  auto& off = sprite("disabled", {-4, 0, 0}, {1, 0, 0, 1});
  off.enabled = false;
  GameObject& parent = scene().create("inactive parent");
  parent.setActive(false);
  GameObject& child = scene().create("child", &parent);
  child.add<host::SpriteRenderer>().color = {1, 0, 0, 1};
  GameObject& closed = widget("closed panel", canvas(), {300, 300});
  closed.add<host::Image>().color = {1, 0, 0, 1};
  closed.setLocalScale({0, 0, 1});
  auto& hiddenText = label("hidden");
  hiddenText.enabled = false;
  draw();
  EXPECT_TRUE(drawnPixels().empty());
}

TEST_F(RenderTest, PanelsScaleAboutTheirPivotAsTheyOpen) {
  GameObject& panel = widget("Panel", canvas(), {400, 400});
  panel.add<host::Image>().color = {1, 1, 1, 1};
  panel.setLocalScale({0.5f, 0.5f, 1});
  draw();
  // 400 reference pixels at half scale are 100 screen pixels, centred.
  EXPECT_TRUE(near(pixel(kWidth / 2 + 45, kHeight / 2), {255, 255, 255}));
  // The panel's right edge is 50 pixels from the centre, so 45 is inside and 56 is outside.
  // Unscaled, the panel would reach 100 and cover both.
  EXPECT_TRUE(near(pixel(kWidth / 2 + 56, kHeight / 2), {51, 102, 204}));
}

TEST_F(RenderTest, RoundEndedPanelsCastNoSpikesSideways) {
  // A pill: its corner radius is half its height, so its arcs meet in single points. The scaler
  // makes reference pixels screen pixels.
  canvas().add<host::CanvasScaler>().referenceResolution = {kWidth, kHeight};
  GameObject& pill = widget("Pill", canvas(), {200, 40});
  auto& image = pill.add<host::Image>();
  image.color = {0.2f, 0.2f, 0.3f, 1};
  image.corner = 20;
  image.shadow = true;
  draw();
  const Rgb sky{51, 102, 204};
  // The pill ends 100 pixels from the centre, and sampling starts 12 pixels further out on both
  // sides. The wider tolerance of 6 leaves room for a faint trace of the shadow, while a spike
  // would stand out.
  for (int dy = -10; dy <= 16; dy += 2)
    for (int dx = 12; dx < 60; dx += 2) {
      EXPECT_TRUE(near(pixel(kWidth / 2 + 100 + dx, kHeight / 2 + dy), sky, 6)) << dx << "," << dy;
      EXPECT_TRUE(near(pixel(kWidth / 2 - 100 - dx, kHeight / 2 + dy), sky, 6)) << dx << "," << dy;
    }
  EXPECT_TRUE(near(pixel(kWidth / 2 + 95, kHeight / 2), {51, 51, 77}));
}

TEST_F(RenderTest, TilesSharingAnEdgeShowNoSeam) {
  // Ground tiles side by side and stacked, meeting between pixel centres and on them; the sky
  // must not show through along any shared edge.
  const Color earth{0.55f, 0.43f, 0.3f, 1};
  const float ppu = kHeight / 11.0f;
  // The centre of a picture 640 wide falls between two pixels. An edge of 0 therefore lies on a
  // pixel boundary, 0.37 / ppu moves it by 0.37 of a pixel, and 0.5 / ppu puts it exactly on a
  // pixel's centre.
  for (const float edge : {0.0f, 0.37f / ppu, 0.5f / ppu}) {
    for (GameObject* o : std::vector<GameObject*>(scene().roots()))
      if (o->name() != "Main Camera") scene().destroy(*o);
    scene().removeDestroyed();
    sprite("west", {edge - 2, 0, 0}, earth).size = {4, 4};
    sprite("east", {edge + 2, 0, 0}, earth).size = {4, 4};
    sprite("below", {edge - 2, -4, 0}, earth).size = {4, 4};
    draw();
    for (int y = kHeight / 2 - 60; y < kHeight / 2 + 60; ++y)
      for (int x = kWidth / 2 - 4; x <= kWidth / 2 + 4; ++x)
        ASSERT_TRUE(near(pixel(x, y), {140, 110, 77})) << "edge " << edge << " at " << x << "," << y;
    // The stacked tiles meet at y -2, which is row 180 + 65 = 245. The columns sampled here run
    // from 220 to 299, under the west tile and clear of its sides.
    const int shared = kHeight / 2 + static_cast<int>(2 * ppu);
    for (int x = kWidth / 2 - 100; x < kWidth / 2 - 20; ++x)
      for (int y = shared - 3; y <= shared + 3; ++y)
        ASSERT_TRUE(near(pixel(x, y), {140, 110, 77})) << "edge " << edge << " at " << x << "," << y;
  }
}

TEST_F(RenderTest, ARoundButtonShowsNothingOutsideItsCircle) {
  // The corners of a round button's square are background: its gloss and lip keep to the circle.
  canvas().add<host::CanvasScaler>().referenceResolution = {kWidth, kHeight};
  GameObject& b = widget("Round", canvas(), {120, 120});
  auto& image = b.add<host::Image>();
  image.color = {0.96f, 0.62f, 0.26f, 1};
  image.corner = 60;
  b.add<host::Button>();
  draw();
  const Rgb sky{51, 102, 204};
  // The circle's radius is 60. The nearest sample, 50 across and 40 up, is 64 pixels from the
  // centre, so each of them lies outside the circle but inside the 120-pixel square.
  for (const int dx : {-56, -50, 50, 56})
    for (const int dy : {-56, -50, -40})
      EXPECT_TRUE(near(pixel(kWidth / 2 + dx, kHeight / 2 + dy), sky, 2)) << dx << "," << dy;
  // This point is inside the circle. It has to differ from the sky by more than 40 in some
  // channel, which shows that the button was drawn at all.
  EXPECT_FALSE(near(pixel(kWidth / 2, kHeight / 2 - 40), sky, 40));
}

TEST_F(RenderTest, ParticlesStayUnderTheScreensPanels) {
  canvas().add<host::CanvasScaler>().referenceResolution = {kWidth, kHeight};
  GameObject& panel = widget("Panel", canvas(), {200, 200});
  panel.add<host::Image>().color = {1, 0.98f, 0.94f, 1};
  GameObject& smoke = scene().create("smoke");
  // The high order would put the particles above everything if world things and screen canvases
  // were sorted together.
  smoke.add<host::SpriteRenderer>().sortingOrder = 1000;
  auto& e = smoke.add<host::ParticleEmitter>();
  e.style = host::ParticleEmitter::Style::Sparks;
  e.color = e.colorEnd = {1, 0.3f, 0, 1};
  // The remainder and the quotient lay the particles out in 5 columns and 4 rows, 0.1 units apart.
  // That puts them close to the centre, behind a panel that reaches 3 units to each side.
  for (int i = 0; i < 20; ++i)
    e.particles.push_back(
        {{0.1f * static_cast<float>(i % 5), 0.1f * static_cast<float>(i / 5)}, {1, 2}, 0.1f, 1, 0.5f});
  draw();
  for (int y = kHeight / 2 - 60; y < kHeight / 2 + 60; y += 5)
    for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; x += 5)
      EXPECT_TRUE(near(pixel(x, y), {255, 250, 240})) << x << "," << y;
}

TEST_F(RenderTest, ButtonsLookDifferentWhenPressedAndWhenLocked) {
  GameObject& b = widget("Button", canvas(), {300, 200});
  b.add<host::Image>().color = {0.2f, 0.7f, 0.3f, 1};
  auto& button = b.add<host::Button>();
  std::set<std::vector<int>> looks;
  // Records a column of colours through the button's middle. The set drops equal columns, so a
  // size of 3 at the end means that no two of the states look the same.
  auto look = [&] {
    draw();
    std::vector<int> column;
    for (int y = kHeight / 2 - 60; y < kHeight / 2 + 60; y += 4) {
      const Rgb p = pixel(kWidth / 2, y);
      column.insert(column.end(), {p.r, p.g, p.b});
    }
    looks.insert(column);
  };
  look();
  button.pressed = true;
  look();
  // The press is cleared before the button is locked, so the third look comes from the lock alone.
  button.pressed = false;
  button.interactable = false;
  look();
  EXPECT_EQ(looks.size(), 3u);
}

TEST_F(RenderTest, TraditionalChineseTextDrawsRealGlyphs) {
  // An empty text has to draw nothing; otherwise the pixel counts below would include more than
  // glyphs.
  auto& text = label("");
  draw();
  EXPECT_TRUE(drawnPixels().empty());

  text.text = "地震";
  draw();
  const std::vector<int> quake = drawnPixels();
  text.text = "城市";
  draw();
  const std::vector<int> city = drawnPixels();
  text.text = "\xEE\x80\x80\xEE\x80\x81";  // two private-use characters: the font's missing-glyph boxes
  draw();
  const std::vector<int> tofu = drawnPixels();

  EXPECT_GT(quake.size(), 500u);
  EXPECT_GT(city.size(), 500u);
  EXPECT_NE(quake, city);  // missing glyphs would all look alike
  EXPECT_NE(quake, tofu);
  EXPECT_NE(city, tofu);
  // The glyphs' strokes are drawn in the text's colour; only their rims are blended.
  text.text = "地震";
  draw();
  size_t yellow = 0;
  // The positions come from the first drawing of this text, and they still hold because the same
  // text has just been drawn again in the same place.
  for (int at : quake)
    if (near(pixel(at % kWidth, at / kWidth), {255, 255, 0}, 2)) ++yellow;
  EXPECT_GT(yellow, quake.size() / 4);
}

// Bold comes from a real bold face; without one (as with the one face of fonts-wqy-microhei) Chinese
// is drawn regular, while Latin letters and symbols keep the synthesized bold.
TEST_F(RenderTest, BoldChineseIsDrawnRegularWithoutARealBoldFace) {
  if (findBoldGameFont()) GTEST_SKIP() << "a real bold face is installed";
  auto& text = label("");
  // Returns the positions of the drawn pixels, so two results are equal only when the glyphs cover
  // exactly the same pixels. For Latin text only the counts are compared, as bold strokes cover
  // more.
  const auto shapes = [&](const char* value, bool bold) {
    text.text = value;
    text.bold = bold;
    draw();
    return drawnPixels();
  };
  EXPECT_EQ(shapes("地震 能量 : 600", true), shapes("地震 能量 : 600", false));
  EXPECT_GT(shapes("Energy: 600", true).size(), shapes("Energy: 600", false).size());
}

TEST(TextStyle, ChineseIsToldFromLatinAndSymbols) {
  const struct {
    const char* text;
    bool chinese;
  } cases[] = {{"", false},
               {"Energy: 600", false},
               {"★  ▶", false},
               {"✔", false},
               {"é ü", false},
               {"能量 : 600", true},
               {"按    以取得能量 ", true},
               {"，", true},
               {"震", true},
               {"\xF0\xA0\x80\x80", true}};
  // One Chinese character among Latin ones is enough, and full-width punctuation counts too.
  // Stars, ticks and accented letters do not, although they also take several bytes. The last case
  // is a single character of four bytes.
  for (const auto& c : cases) EXPECT_EQ(hasChinese(c.text), c.chinese) << c.text;
}

TEST_F(RenderTest, OutlinedTextIsRimmedInAContrastingColour) {
  auto& text = label("123");
  draw();
  const size_t plain = drawnPixels().size();
  text.outline = true;
  draw();
  const std::vector<int> outlined = drawnPixels();
  EXPECT_GT(outlined.size(), plain);
  int dark = 0;
  // Neither the yellow text nor the blue sky comes near these limits, and a mix of the two keeps
  // its green at 102 or more, so the dark pixels counted here belong to the rim.
  for (int at : outlined) {
    const Rgb p = pixel(at % kWidth, at / kWidth);
    if (p.r < 40 && p.g < 40 && p.b < 60) ++dark;
  }
  EXPECT_GT(dark, 50);
}

TEST_F(RenderTest, EveryParticleStyleDrawsAtItsParticles) {
  using Style = host::ParticleEmitter::Style;
  for (Style style : {Style::Sparks, Style::Smoke, Style::Rocks, Style::Dust, Style::Lava, Style::Ripple}) {
    GameObject& o = scene().create("fx");
    auto& e = o.add<host::ParticleEmitter>();
    e.style = style;
    e.color = {1, 0.5f, 0.2f, 1};
    e.colorEnd = {1, 0.5f, 0.2f, 0};
    e.particles.push_back({{2, 1}, {1, 3}, 0.1f, 1, 0.4f});
    draw();
    const std::vector<int> drawn = drawnPixels();
    EXPECT_FALSE(drawn.empty()) << static_cast<int>(style);
    const float ppu = kHeight / 11.0f;
    // The particle at (2, 1) is expected around pixel (320 + 65, 180 - 32) = (385, 148).
    // Everything drawn must stay within 40 pixels of that, about 1.2 units.
    const int cx = kWidth / 2 + static_cast<int>(2 * ppu), cy = kHeight / 2 - static_cast<int>(1 * ppu);
    for (int at : drawn) {
      EXPECT_LT(std::abs(at % kWidth - cx), 40) << static_cast<int>(style);
      EXPECT_LT(std::abs(at / kWidth - cy), 40) << static_cast<int>(style);
    }
    // Removing the object before the next style leaves the sky empty again, so drawnPixels() holds
    // the marks of one style only.
    scene().destroy(o);
    scene().removeDestroyed();
  }
}

// Decodes what encodePng wrote: one IDAT, RGB rows with the Sub filter.
std::vector<uint8_t> decodeRgb(const std::vector<uint8_t>& png, int& width, int& height) {
  // PNG stores its integers with the highest byte first.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
  };
  // The 8-byte signature and the first chunk's length and type take 16 bytes, so the header's
  // width starts at 16 and its height at 20.
  width = static_cast<int>(u32(16));
  height = static_cast<int>(u32(20));
  size_t at = 8;
  std::vector<uint8_t> packed;
  while (at + 8 <= png.size()) {
    const uint32_t length = u32(at);
    const std::string type(png.begin() + static_cast<long>(at + 4), png.begin() + static_cast<long>(at + 8));
    // The checksum covers the chunk's type and data but not its length field, hence a start at 4
    // and a count of length + 4.
    const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
    EXPECT_EQ(crc, u32(at + 8 + length)) << type;
    if (type == "IDAT")
      packed.insert(packed.end(), png.begin() + static_cast<long>(at + 8),
                    png.begin() + static_cast<long>(at + 8 + length));
    // Length, type and checksum add 12 bytes to the data of each chunk.
    at += 12 + length;
  }
  // Each row starts with one filter byte before its 3 bytes per pixel, so a row of 640 pixels
  // takes 1921 bytes.
  const size_t row = 1 + static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height));
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, packed.data(), packed.size()), Z_OK);
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = raw.data() + static_cast<size_t>(y) * row;
    EXPECT_EQ(r[0], 1);
    // The Sub filter stores the difference from the same channel of the pixel to the left. The
    // row's first three bytes have no such pixel and stand as they are. The cast wraps the sum to
    // a byte: a stored 200 after 100 gives 300, which becomes 44.
    for (size_t i = 1; i < row; ++i)
      rgb.push_back(static_cast<uint8_t>(r[i] + (i > 3 ? rgb[rgb.size() - 3] : 0)));
  }
  return rgb;
}

TEST_F(RenderTest, ScreenshotsHoldThePictureAsDrawn) {
  sprite("ground", {0, -3, 0}, {0.3f, 0.6f, 0.2f, 1}).size = {30, 3};
  label("地震 7");
  draw();
  const fs::path file =
      fs::temp_directory_path() / ("tremor-render-test-" + std::to_string(::getpid())) / "shot.png";
  ASSERT_TRUE(renderer.saveScreenshot(file.string()));
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The signature's 8 bytes and the 25 of the header chunk make 33, so a longer file holds more
  // than its header.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = decodeRgb(png, w, h);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  // The steps of 7 and 5 share no factor with the 3 bytes of a pixel or with each other, and
  // spread the samples over the whole picture, text included.
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 5) {
      const Rgb p = pixel(x, y);
      const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
      ASSERT_EQ((Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), p) << x << "," << y;
    }
  // A folder that does not exist must come back as false rather than as an exception.
  EXPECT_FALSE(renderer.saveScreenshot("/nonexistent-dir/shot.png"));
}

// The browser's picture is drawn in the canvas's byte order: the same picture as the desktop's, red
// first in memory; its screenshot is the same file.
TEST_F(RenderTest, TheCanvasByteOrderDrawsTheSamePicture) {
  sprite("ground", {0, -3, 0}, {0.3f, 0.6f, 0.2f, 1}).size = {30, 3};
  // Half transparent and above the ground, the circle makes the renderer mix colours; a channel
  // swapped in the blend would show here although opaque fills matched.
  sprite("glass", {1, 0, 0}, {0.9f, 0.2f, 0.1f, 0.5f}, 1).shape = host::SpriteRenderer::Shape::Circle;
  auto& glow = scene().create("sparks").add<host::ParticleEmitter>();
  glow.style = host::ParticleEmitter::Style::Lava;
  glow.color = {1, 0.6f, 0.2f, 1};
  glow.particles.push_back({{-2, 1}, {0, 0}, 0.1f, 1, 0.6f});
  label("地震 7");
  SceneRenderer canvasOrder(kWidth, kHeight, PixelOrder::Rgba);
  draw();
  canvasOrder.draw(engine);
  const SDL_Surface* bgra = renderer.surface();
  const SDL_Surface* rgba = canvasOrder.surface();
  ASSERT_EQ(rgba->pitch, kWidth * 4);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto* p = static_cast<const uint8_t*>(bgra->pixels) + y * bgra->pitch + x * 4;
      const auto* q = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      // One surface holds blue, green, red and the other red, green, blue, so bytes 0 and 2 are
      // compared crosswise. The second one's alpha must be 255 as well, for a canvas would show
      // anything less as see-through.
      differing += p[0] != q[2] || p[1] != q[1] || p[2] != q[0] || q[3] != 255 ? 1 : 0;
    }
  EXPECT_EQ(differing, 0);
  const fs::path dir = fs::temp_directory_path() / ("tremor-render-test-" + std::to_string(::getpid()));
  ASSERT_TRUE(renderer.saveScreenshot((dir / "bgra.png").string()));
  ASSERT_TRUE(canvasOrder.saveScreenshot((dir / "rgba.png").string()));
  auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Equal files mean that the writer put both byte orders into the same red, green, blue sequence.
  EXPECT_EQ(bytes(dir / "bgra.png"), bytes(dir / "rgba.png"));
}

// The painter's blends work on the pixel's three low bytes: a surface that keeps its colour elsewhere
// (or in fewer bits) is refused rather than drawn with its channels mixed up.
TEST(PainterTest, DrawsOnlyOnSurfacesWithTheColourInTheThreeLowBytes) {
  struct Case {
    Uint32 format;
    bool accepted;
  };
  // The names ending in 32 give the order of bytes in memory, with alpha last, which on a
  // little-endian machine is the pixel's top byte. RGBA8888 names the bits from the top down, so
  // its alpha takes the lowest byte. RGB565 has 16 bits in all.
  for (const Case c : {Case{SDL_PIXELFORMAT_BGRA32, true}, Case{SDL_PIXELFORMAT_RGBA32, true},
                       Case{SDL_PIXELFORMAT_RGBA8888, false}, Case{SDL_PIXELFORMAT_RGB565, false}}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, SDL_BITSPERPIXEL(c.format), c.format);
    ASSERT_NE(surface, nullptr) << SDL_GetPixelFormatName(c.format);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    if (c.accepted) {
      Painter painter(renderer, surface);
      // The square reaches one pixel past the 8x8 surface on every side, so the fill also has to
      // be clipped.
      painter.fillPolygon(std::vector<SDL_FPoint>{{-1, -1}, {9, -1}, {9, 9}, {-1, 9}},
                          SDL_Color{10, 20, 30, 255}, 0);
      // The pixels are read straight from the surface, so whatever the painter still holds back
      // must be written first.
      painter.flush();
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(static_cast<const Uint32*>(surface->pixels)[3 * surface->pitch / 4 + 3], surface->format, &r,
                 &g, &b);
      EXPECT_EQ((Rgb{r, g, b}), (Rgb{10, 20, 30})) << SDL_GetPixelFormatName(c.format);
    } else {
      EXPECT_THROW(Painter(renderer, surface), std::invalid_argument) << SDL_GetPixelFormatName(c.format);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
}

// Opaque spans are filled several pixels to a store: every length, at every alignment, paints its
// own pixels and not one beside them.
TEST(PainterTest, OpaqueSpansOfAnyLengthPaintExactlyTheirPixels) {
  constexpr int kWidth = 24;
  // Written as alpha, red, green, blue from the top byte down; the painted colour (200, 100, 50)
  // is 0xFFC86432 in the same form.
  constexpr Uint32 kBackground = 0xFF102030;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, 1, 32, SDL_PIXELFORMAT_BGRA32);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  Painter painter(renderer, surface);
  auto* pixels = static_cast<Uint32*>(surface->pixels);
  // Starts of 0, 1 and 2 shift the spans against any grouping of pixels, and for each start the
  // lengths run up to the surface's right end: 24 + 23 + 22 = 69 spans.
  for (int start = 0; start < 3; ++start)
    for (int length = 1; start + length <= kWidth; ++length) {
      std::fill(pixels, pixels + kWidth, kBackground);
      const auto x0 = static_cast<float>(start), x1 = static_cast<float>(start + length);
      // The corners lie on whole pixel boundaries, so no pixel is covered in part and each must
      // hold exactly one of the two colours.
      painter.fillPolygon(std::vector<SDL_FPoint>{{x0, 0}, {x1, 0}, {x1, 1}, {x0, 1}},
                          SDL_Color{200, 100, 50, 255}, 0);
      painter.flush();
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= start && x < start + length;
        EXPECT_EQ(pixels[x], inside ? 0xFFC86432u : kBackground)
            << "span " << start << "+" << length << ", pixel " << x;
      }
    }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// The text cache keeps one font open and sets it to each size it draws at: a text drawn after the
// font served other sizes is the same image as from a font opened at that size.
TEST(TextCacheTest, AFontSetBackToASizeDrawsAsOneOpenedAtIt) {
  const std::optional<FontFace> face = findGameFont();
  ASSERT_TRUE(face);
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_BGRA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  // Draws one image on black and returns a copy of the whole surface, so that later drawing cannot
  // change a picture kept for comparison. The outline adds its width on both sides of the text,
  // and the flush makes SDL carry out its queued commands before the pixels are read.
  auto drawn = [&](const TextImage* image) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect at{0, 0, image->width + 2 * image->outlinePixels,
                      image->height + 2 * image->outlinePixels};
    SDL_RenderCopy(renderer, image->texture, nullptr, &at);
    SDL_RenderFlush(renderer);
    const auto* p = static_cast<const Uint32*>(surface->pixels);
    return std::vector<Uint32>(p, p + surface->w * surface->h);
  };
  for (const int outline : {0, 2}) {
    TextKey small{"地震 7 Quake", 18};
    small.outline = outline;
    TextKey large = small;
    large.pixels = 40;
    // The first cache serves only the small size; the second goes through other sizes before it is
    // asked for the same key. Both end with the loop's round, before the SDL renderer they draw
    // with is destroyed.
    TextCache fresh(renderer, *face), reused(renderer, *face);
    const TextImage* expected = fresh.get(small);
    ASSERT_NE(expected, nullptr);
    const std::vector<Uint32> picture = drawn(expected);
    ASSERT_NE(reused.get(large), nullptr);
    large.text = "Gold";
    ASSERT_NE(reused.get(large), nullptr);  // the font now at 40, with a new text
    const TextImage* again = reused.get(small);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, expected->width) << "outline " << outline;
    EXPECT_EQ(again->height, expected->height) << "outline " << outline;
    EXPECT_EQ(drawn(again), picture) << "outline " << outline;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

TEST_F(RenderTest, ResizingGivesASurfaceOfTheNewSize) {
  // The renderer and the engine each keep their own screen size, so both are told; the camera's
  // mapping and the surface would disagree otherwise. From here on drawnPixels() would not fit, as
  // it walks the original 640x360, but pixel() goes by the surface's own pitch.
  renderer.resize(320, 200);
  engine.setScreenSize(320, 200);
  sprite("block", {0, 0, 0}, {1, 0, 0, 1});
  draw();
  EXPECT_EQ(renderer.surface()->w, 320);
  EXPECT_EQ(renderer.surface()->h, 200);
  EXPECT_EQ(renderer.width(), 320);
  EXPECT_EQ(pixel(160, 100), (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace app
