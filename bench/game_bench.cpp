// The whole game measured against its references in the same run (results: bench/README.md).
//   QuakeFrame      one frame of "scene-main" in a magnitude-10 quake (every behaviour, physics,
//                   animators, no drawing) against Box2D's own steps of the same bodies in that frame
//   PlayerQuakeFrame the same with a tap every fifth frame (six a second), as a player shakes; tap
//                   frames and plain frames are reported apart
//   The argument of both picks the physics: 0 the game's, 1 Box2D's full settings with every body
//   kept (PhysicsWorld::Tuning::full), the reference the game's physics is measured against.
//   scripts/bench.sh also counts their instructions under callgrind, which collects only inside
//   measuredPlainFrame and measuredTapFrame.
//   DrawFrame       one frame drawn at 1280x720 by the software renderer, against the 33 ms budget
//   LoadScene       loading "scene-main" again (building it, freeing the scene left behind, the
//                   creation steps) against the budget of one frame at 60 frames per second
//   BigCityFrame    a city of 1, 2, 4 and 8 times as many buildings, one quake frame (the quakes of
//                   several seeds each), against the shipped city's
//   QuakeCycle      a whole hand-shaken quake, shaking to the next scene, against the cycle's game time
//   ManyQuakes      memory after many quakes in one run, against memory after the first
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/audio/recording_audio.h"
#include "app/render/scene_renderer.h"
#include "app/runner.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/engine.h"
#include "host/log.h"
#include "host/scene_expand.h"
#include "host/scene_loader.h"
#include "tests/support/cycle_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const float kDt = app::heldFrameTime(1.0 / 30);

// A headless game with plenty of energy, so that a long quake never runs dry.
struct Game {
  explicit Game(const std::string& scenesDir = app::scenesDirectory(), uint64_t seed = 1) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    host::EngineConfig c;
    c.scenesDir = scenesDir;
    c.dataDir = dir.string();
    c.options["ads"] = "watch";
    c.options["services"] = "online";
    c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
    c.device.platform = "headless";
    c.seed = seed;
    engine = std::make_unique<host::Engine>(c);
    engine->useAudio(&audio);
    engine->strings = host::StringTable::load(app::langDirectory(), c.device.language);
    engine->store->setFloat("energySave", 1e7f);
    engine->store->setInt("goldSave", 2000000000);  // enough for a thousand repairs
  }
  ~Game() {
    engine.reset();
    fs::remove_all(dir);
  }

  void frame() {
    engine->frame(kDt);
    audio.advance(kDt);
  }
  // Shakes as hard as a hand can until the quake shows magnitude 10.
  void shakeToMagnitudeTen() {
    for (int i = 0; i < 600 && maxEQ() < 10; ++i) shakeFrame(i);
  }
  void shakeFrame(int i) {
    engine->setAcceleration({i % 2 ? 1.2f : -1.2f, 0, 0});
    frame();
  }
  // A tap, down and up within one frame, at one of a few places a player taps: the sky, the
  // city, the ground.
  void tap(int i) {
    static const host::Vec2 kAt[] = {{0.5f, 0.2f}, {0.3f, 0.55f}, {0.7f, 0.6f}, {0.5f, 0.85f}};
    const host::Vec2 a = kAt[i % 4];
    const host::Vec2 p{a.x * static_cast<float>(engine->screenWidth()),
                       a.y * static_cast<float>(engine->screenHeight())};
    engine->queue({host::InputEvent::Kind::PointerDown, p});
    engine->queue({host::InputEvent::Kind::PointerUp, p});
  }
  float maxEQ() { return engine->find("Main Camera").get<game::UI>().maxEQ; }

  const fs::path dir = fs::temp_directory_path() / ("tremor-bench-" + std::to_string(::getpid()));
  app::RecordingAudio audio;
  std::unique_ptr<host::Engine> engine;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The measured frames, out of line so that callgrind can collect inside them only.
[[gnu::noinline]] void measuredPlainFrame(Game& g, int i) {
  g.shakeFrame(i);
}
[[gnu::noinline]] void measuredTapFrame(Game& g, int i) {
  g.tap(i);
  g.shakeFrame(i);
}

void pickPhysics(Game& g, const benchmark::State& state) {
  if (state.range(0) == 1) g.engine->physics.tuning = host::PhysicsWorld::Tuning::full();
}

// A quake's frames: the whole frame, and Box2D's steps inside it. At 1/30 s a frame takes one or
// two 50 Hz steps, so the ratio is of the totals over the same frames (medians of the two series
// would compare different frames); the medians are reported too.
// With tapEvery > 0, every tapEvery-th frame has a tap; tap and plain frames are timed apart.
void measureQuake(benchmark::State& state, Game& g, int tapEvery = 0) {
  g.shakeToMagnitudeTen();
  std::vector<double> frames, steps, taps, plains;
  int i = 0, physicsSteps = 0, continuousSteps = 0;
  for (auto _ : state) {
    const bool tap = tapEvery > 0 && i % tapEvery == 0;
    const auto t0 = Clock::now();
    if (tap)
      measuredTapFrame(g, i);
    else
      measuredPlainFrame(g, i);
    const auto t1 = Clock::now();
    ++i;
    frames.push_back(seconds(t0, t1));
    (tap ? taps : plains).push_back(seconds(t0, t1));
    steps.push_back(g.engine->physics.lastStepSeconds());
    physicsSteps += g.engine->physics.stepsTaken();
    continuousSteps += g.engine->physics.continuousStepsTaken();
  }
  const double f = mean(frames), s = mean(steps);
  state.counters["frame_us"] = f * 1e6;
  state.counters["box2d_us"] = s * 1e6;
  state.counters["frame_over_box2d"] = s > 0 ? f / s : 0;
  state.counters["frame_median_us"] = median(frames) * 1e6;
  state.counters["box2d_median_us"] = median(steps) * 1e6;
  state.counters["maxEQ"] = g.maxEQ();
  state.counters["tap_frames"] = static_cast<double>(taps.size());
  state.counters["plain_frames"] = static_cast<double>(plains.size());
  if (!taps.empty()) {
    state.counters["tap_frame_us"] = mean(taps) * 1e6;
    state.counters["plain_frame_us"] = mean(plains) * 1e6;
    state.counters["tap_over_plain"] = mean(taps) / mean(plains);
  }
  state.counters["bodies_retired"] = g.engine->physics.bodiesRetired();
  // The share of Box2D's steps that ran continuous collision.
  state.counters["continuous_share"] =
      physicsSteps > 0 ? static_cast<double>(continuousSteps) / physicsSteps : 0;
  // What the player sees of the quake, to compare one physics with another: the experience scored
  // (pieces that sank) and the bodies left awake.
  state.counters["experience"] =
      g.engine->find("/LeaderBoardManager").get<game::LeaderBoardManager>().playerScore;
  int awake = 0;
  for (host::GameObject* o : g.engine->scene().findWithTag("buildings"))
    if (o->body() && !o->body()->isSleeping()) ++awake;
  state.counters["pieces_awake"] = awake;
}

void QuakeFrame(benchmark::State& state) {
  Game g;
  pickPhysics(g, state);
  g.engine->loadSceneNow("scene-main");
  measureQuake(state, g);
}
BENCHMARK(QuakeFrame)->Arg(0)->Arg(1)->Iterations(150)->Unit(benchmark::kMicrosecond);

// At 1/30 s every three frames take five 50 Hz steps: one frame takes one, the other two take two.
// A tap every fifth frame lands on each place of that cycle equally often over the 150 frames, as
// the plain frames do, so tap frames are compared with plain frames of the same physics (with a tap
// every third frame, every tap frame would be a two-step frame).
void PlayerQuakeFrame(benchmark::State& state) {
  Game g;
  pickPhysics(g, state);
  g.engine->loadSceneNow("scene-main");
  measureQuake(state, g, 5);
}
BENCHMARK(PlayerQuakeFrame)->Arg(0)->Arg(1)->Iterations(150)->Unit(benchmark::kMicrosecond);

void DrawFrame(benchmark::State& state) {
  Game g;
  app::SceneRenderer renderer(1280, 720);
  g.engine->renderer = &renderer;
  g.engine->loadSceneNow("scene-main");
  g.shakeToMagnitudeTen();
  std::vector<double> draws;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    renderer.draw(*g.engine);
    draws.push_back(seconds(t0, Clock::now()));
    g.frame();
  }
  state.counters["draw_ms"] = median(draws) * 1e3;
  state.counters["share_of_33ms"] = median(draws) / (1.0 / 30);
}
BENCHMARK(DrawFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

// The reference is the budget of one frame at 60 frames per second, 16.7 ms: a reload must not
// drop a frame. A settled frame, 60 frames after a load, and the frames just after one (every
// behaviour's start, bodies settling) are reported beside it.
void LoadScene(benchmark::State& state) {
  Game g;
  g.engine->loadSceneNow("scene-main");
  std::vector<double> settled, afterLoad, loads;
  for (auto _ : state) {
    for (int i = 0; i < 70; ++i) {
      const auto t0 = Clock::now();
      g.frame();
      const double d = seconds(t0, Clock::now());
      if (i < 10)
        afterLoad.push_back(d);
      else if (i >= 60)
        settled.push_back(d);
    }
    const auto t0 = Clock::now();
    g.engine->loadSceneNow("scene-main");
    loads.push_back(seconds(t0, Clock::now()));
  }
  state.counters["load_ms"] = median(loads) * 1e3;
  state.counters["frame_ms"] = median(settled) * 1e3;
  state.counters["frame_after_load_ms"] = median(afterLoad) * 1e3;
  state.counters["load_in_frames"] = median(loads) / median(settled);
  state.counters["load_over_60fps_frame"] = median(loads) / (1.0 / 60);
}
BENCHMARK(LoadScene)->Iterations(20)->Unit(benchmark::kMillisecond);

// "scene-main" with every building copied times - 1 more times along an extended ground, off screen.
std::string bigCityDir(int times) {
  const fs::path dir = fs::temp_directory_path() /
                       ("tremor-bigcity-" + std::to_string(::getpid()) + "-" + std::to_string(times));
  fs::create_directories(dir);
  const std::string file = app::scenesDirectory() + "/scene-main.json";
  std::ifstream in(file);
  nlohmann::json doc = host::expandInstances(nlohmann::json::parse(in), file);  // buildings are instances
  nlohmann::json copies = nlohmann::json::array();
  std::function<bool(const nlohmann::json&)> isBuilding = [&](const nlohmann::json& o) {
    if (o.contains("components"))
      for (const auto& c : o["components"])
        if (c.value("behaviour", "") == "towerScore") return true;
    return false;
  };
  std::function<void(nlohmann::json&)> collect = [&](nlohmann::json& list) {
    for (auto& o : list) {
      if (isBuilding(o)) {
        for (int k = 1; k < times; ++k) {
          nlohmann::json c = o;
          auto pos = c.value("position", nlohmann::json::array({0, 0, 0}));
          pos[0] = pos[0].get<float>() + 40.0f * k;
          c["position"] = pos;
          copies.push_back(c);
        }
      } else if (o.contains("children")) {
        collect(o["children"]);
      }
    }
  };
  collect(doc["objects"]);
  const float span = 40.0f * static_cast<float>(times - 1);
  nlohmann::json ground = {
      {"name", "BenchGround"},
      {"position", {20 + span / 2, -6, 0}},
      {"components",
       {{{"type", "body"}, {"bodyType", "static"}}, {{"type", "collider"}, {"size", {span + 20, 8}}}}}};
  doc["objects"].push_back(ground);
  for (auto& c : copies) doc["objects"].push_back(c);
  doc["name"] = "scene-main";
  std::ofstream(dir / "scene-main.json") << doc.dump();
  for (const auto& e : fs::directory_iterator(app::scenesDirectory()))
    if (e.path().filename() != "scene-main.json" && e.path().extension() == ".json")
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  return dir.string();
}

// Which pieces drop in a collapse is drawn from the engine's random stream, so one quake of the
// shipped city can cost a quarter more or less than another. Each size is measured over the quakes
// of 40 / size seeds (the second argument), so that every size samples as many buildings, and the
// sizes are compared by their means.
void BigCityFrame(benchmark::State& state) {
  const int times = static_cast<int>(state.range(0));
  const std::string scenes = times > 1 ? bigCityDir(times) : app::scenesDirectory();
  Game g(scenes, static_cast<uint64_t>(state.range(1)));
  g.engine->loadSceneNow("scene-main");
  state.counters["buildings"] = static_cast<double>(g.engine->scene().findWithTag("buildings").size());
  measureQuake(state, g);
  if (times > 1) fs::remove_all(scenes);
}
void bigCitySizes(benchmark::internal::Benchmark* b) {
  for (int times : {1, 2, 4, 8})
    for (int seed = 1; seed <= 40 / times; ++seed) b->Args({times, seed});
}
BENCHMARK(BigCityFrame)->Apply(bigCitySizes)->Iterations(150)->Unit(benchmark::kMicrosecond);

// Resident memory of this process, in kilobytes.
long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void QuakeCycle(benchmark::State& state) {
  Game g;
  if (fs::exists(app::scenesDirectory() + "/scene-title.json")) {
    g.engine->loadSceneNow("scene-title");
    for (int i = 0; i < 900 && g.engine->scene().name() == "scene-title"; ++i) g.shakeFrame(i);
  } else {
    g.engine->loadSceneNow("scene-main");
  }
  testing_support::CycleDriver driver(*g.engine);
  double wall = 0, game = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int frames = driver.playOneQuake([&] { g.frame(); });
    wall += seconds(t0, Clock::now());
    game += frames * static_cast<double>(kDt);
  }
  state.counters["game_s_per_quake"] = game / static_cast<double>(state.iterations());
  state.counters["times_real_time"] = game / wall;
}
BENCHMARK(QuakeCycle)->Iterations(10)->Unit(benchmark::kMillisecond);

void ManyQuakes(benchmark::State& state) {
  Game g;
  g.engine->loadSceneNow("scene-main");
  testing_support::CycleDriver driver(*g.engine);
  // The recording audio backend and the log are the harness's records: the recorder keeps none
  // (as the desktop's mixer) and the capped calls and the log are cleared, so that what is measured
  // is the game's own memory.
  g.audio.keepRecords(false);
  const auto quake = [&] {
    driver.playOneQuake([&] { g.frame(); });
    g.audio.clearCalls();
    g.engine->log.clear();
  };
  quake();
  const long first = residentKb();
  for (auto _ : state) quake();
  const long last = residentKb();
  state.counters["rss_first_kb"] = static_cast<double>(first);
  state.counters["rss_last_kb"] = static_cast<double>(last);
  state.counters["last_over_first"] = static_cast<double>(last) / static_cast<double>(first);
}
BENCHMARK(ManyQuakes)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
