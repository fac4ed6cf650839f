// One frame of drawing at 1280x720: 500 world shapes of every kind and 50 text widgets, a few of
// which change every frame as the game's counters do; and a frame of the main scene itself. The
// frame budget at 30 frames per second is 33 ms; drawing should take at most a quarter of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/render/scene_renderer.h"
#include "host/engine.h"
#include "host/scene_loader.h"
#include "host/widgets.h"

namespace {

namespace fs = std::filesystem;
using host::Color;
using host::GameObject;
using Shape = host::SpriteRenderer::Shape;

host::EngineConfig benchConfig() {
  const fs::path dir = fs::temp_directory_path() / "tremor-render-bench";
  fs::create_directories(dir);
  std::ofstream(dir / "empty.json") << R"({"name": "empty", "objects": []})";
  host::EngineConfig c;
  c.scenesDir = dir.string();
  return c;
}

void buildCity(host::Scene& scene) {
  GameObject& cam = scene.create("Main Camera");
  cam.setPosition({0, 0, -15.48f});
  cam.add<host::Camera>();

  auto& sky = scene.create("sky").add<host::SpriteRenderer>();
  sky.size = {24, 12};
  sky.color = {0.36f, 0.62f, 0.92f, 1};
  sky.gradientBottom = {0.8f, 0.9f, 0.98f, 1};
  sky.sortingOrder = -100;

  const Shape shapes[] = {Shape::Rect, Shape::RoundRect, Shape::Circle, Shape::Polygon, Shape::Triangle};
  for (int i = 1; i < 500; ++i) {
    GameObject& o = scene.create("piece" + std::to_string(i));
    const float x = std::fmod(static_cast<float>(i) * 1.37f, 19.0f) - 9.5f;
    const float y = std::fmod(static_cast<float>(i) * 0.73f, 9.0f) - 5.0f;
    o.setPosition({x, y, 0});
    o.setRotation(static_cast<float>(i % 7) * 3);
    auto& s = o.add<host::SpriteRenderer>();
    s.shape = shapes[i % 5];
    s.size = {0.4f + static_cast<float>(i % 4) * 0.35f, 0.4f + static_cast<float>(i % 3) * 0.5f};
    s.corner = 0.08f;
    s.points = {{-0.5f, -0.4f}, {0.5f, -0.4f}, {0.6f, 0.2f}, {0, 0.7f}, {-0.6f, 0.2f}};
    s.color = {0.9f - static_cast<float>(i % 5) * 0.1f, 0.6f, 0.4f + static_cast<float>(i % 3) * 0.15f, 1};
    if (i % 6 == 0) s.gradientBottom = {0.4f, 0.3f, 0.3f, 1};
    if (i % 4 == 0) {
      s.outline = {0.25f, 0.2f, 0.15f, 1};
      s.outlineWidth = 0.03f;
    }
    s.sortingOrder = i % 9;
  }

  GameObject& canvas = scene.create("Canvas");
  canvas.add<host::Canvas>();
  for (int i = 0; i < 50; ++i) {
    GameObject& o = scene.create("label" + std::to_string(i), &canvas);
    auto& r = o.add<host::RectTransform>();
    r.anchor = {0, 1};
    r.size = {220, 40};
    r.anchoredPosition = {130 + static_cast<float>(i % 5) * 240, -40 - static_cast<float>(i / 5) * 64};
    if (i % 5 == 0) {
      auto& img = o.add<host::Image>();
      img.color = {0.1f, 0.15f, 0.3f, 0.7f};
      img.shadow = true;
    }
    auto& t = o.add<host::Text>();
    t.text = i % 3 == 0 ? "地震 " + std::to_string(i) : "Energy " + std::to_string(i * 37);
    t.fontSize = 26;
    t.outline = i % 2 == 0;
  }
}

void BM_DrawCityFrame(benchmark::State& state) {
  host::Engine engine(benchConfig());
  engine.loadSceneNow("empty");
  buildCity(engine.scene());
  app::SceneRenderer renderer(1280, 720);
  std::vector<host::Text*> counters;
  for (int i = 0; i < 5; ++i)
    counters.push_back(&engine.find("label" + std::to_string(i * 10 + 1)).get<host::Text>());
  renderer.draw(engine);
  long frame = 0;
  for (auto _ : state) {
    ++frame;
    for (host::Text* t : counters) t->text = std::to_string(frame);
    renderer.draw(engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawCityFrame)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The main scene, after `quakeFrames` frames shaken at +-1.2 g (none: a second of calm play).
bool loadMainScene(host::Engine& engine, benchmark::State& state) {
  try {
    engine.strings =
        host::StringTable::load(std::string(TREMOR_SOURCE_DIR) + "/lang", engine.device.language);
    engine.loadSceneNow("scene-main");
  } catch (const host::SceneError& e) {
    state.SkipWithError(e.what());
    return false;
  }
  return true;
}

host::EngineConfig mainSceneConfig() {
  host::EngineConfig c;
  c.scenesDir = std::string(TREMOR_SOURCE_DIR) + "/scenes";
  c.dataDir = (fs::temp_directory_path() / "tremor-render-bench" / "data").string();
  c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
  c.seed = 7;
  return c;
}

// The main scene after a second of play, drawn again and again.
void BM_DrawMainScene(benchmark::State& state) {
  host::Engine engine(mainSceneConfig());
  if (!loadMainScene(engine, state)) return;
  for (int i = 0; i < 30; ++i) engine.frame(1.0f / 30);
  app::SceneRenderer renderer(1280, 720);
  for (auto _ : state) {
    renderer.draw(engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMainScene)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The main scene in a magnitude-10 quake (shaken left and right every frame, as the browser
// benchmark's player does): buildings falling, dust, rocks and the HUD, the frame the browser
// build must draw in time on a slow phone. Each iteration plays one frame and draws it; the
// game's own frame is a small part of that (see game_bench).
void BM_DrawQuakeFrame(benchmark::State& state) {
  host::Engine engine(mainSceneConfig());
  if (!loadMainScene(engine, state)) return;
  app::SceneRenderer renderer(1280, 720);
  long frame = 0;
  auto shake = [&] {
    engine.setAcceleration({frame % 2 ? 1.2f : -1.2f, 0, 0});
    engine.frame(1.0f / 30);
    ++frame;
  };
  for (int i = 0; i < 180; ++i) shake();
  for (auto _ : state) {
    shake();
    renderer.draw(engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawQuakeFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
