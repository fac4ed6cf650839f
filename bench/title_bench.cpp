// The title and the rewarded video, drawn by the software renderer at 1280x720, against the 33 ms
// budget of a frame at 30 frames per second.
//   TitleFrame   a frame of the title while its ground shakes, dust rises and the lettering lands
//   VideoFrame   a frame of "scene-main" with the rewarded-video player over it, the city rising
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/audio/recording_audio.h"
#include "app/render/scene_renderer.h"
#include "app/runner.h"
#include "host/engine.h"
#include "services/rewarded_ads.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const float kDt = app::heldFrameTime(1.0 / 30);

struct Game {
  Game() {
    const fs::path dir = fs::temp_directory_path() / ("tremor-title-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    host::EngineConfig c;
    c.scenesDir = app::scenesDirectory();
    c.dataDir = dir.string();
    c.options["ads"] = "watch";
    c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
    c.device.platform = "headless";
    engine = std::make_unique<host::Engine>(c);
    engine->useAudio(&audio);
    engine->strings = host::StringTable::load(app::langDirectory(), c.device.language);
    engine->renderer = &renderer;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->frame(kDt);
      audio.advance(kDt);
    }
  }
  void tap() {
    engine->queue({host::InputEvent::Kind::PointerDown, {640, 144}});
    engine->queue({host::InputEvent::Kind::PointerUp, {640, 144}});
    frames(1);
  }

  app::RecordingAudio audio;
  app::SceneRenderer renderer{1280, 720};
  std::unique_ptr<host::Engine> engine;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Draws a frame per iteration, stepping the game between draws.
void measureDraws(benchmark::State& state, Game& g) {
  std::vector<double> draws;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    g.renderer.draw(*g.engine);
    draws.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    g.frames(1);
  }
  state.counters["draw_ms"] = median(draws) * 1e3;
  state.counters["share_of_33ms"] = median(draws) / (1.0 / 30);
}

void TitleFrame(benchmark::State& state) {
  Game g;
  g.engine->loadSceneNow("scene-title");
  g.frames(1);
  for (int i = 0; i < 6; ++i) g.tap();
  g.frames(50);
  measureDraws(state, g);
}
BENCHMARK(TitleFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

void VideoFrame(benchmark::State& state) {
  Game g;
  g.engine->loadSceneNow("scene-main");
  g.frames(5);
  services::RewardedVideo& video = services::rewardedAds(*g.engine).rewardedVideo();
  video.loadAd(services::AdRequest{}, "bench");
  for (int i = 0; i < 90 && !video.isLoaded(); ++i) g.frames(1);
  video.show();
  g.frames(30);
  measureDraws(state, g);
}
BENCHMARK(VideoFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
