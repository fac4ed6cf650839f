// A tower of 200 boxes settling for 300 frames at 30 frames per second, with trigger zones at its
// foot. Measures Box2D's own world step against the whole PhysicsWorld::advance in the same run;
// the difference is the host's work (sync, contact collection, trigger tests, write-back).
// The argument adds objects without physics (scenery), which the sync walks past each frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/physics.h"
#include "host/scene.h"
#include "host/widgets.h"

namespace {

using host::Collider2D;
using host::GameObject;
using host::PhysicsWorld;
using host::Scene;

// 300 frames of 1/30 s make 10 simulated seconds for the 10 x 20 boxes.
constexpr int kColumns = 10, kRows = 20, kFrames = 300;
constexpr float kFrameTime = 1.0f / 30;

std::unique_ptr<Scene> tower(int scenery) {
  auto scene = std::make_unique<Scene>("tower");
  GameObject& ground = scene->create("ground");
  ground.setPosition({0, -0.5f, 0});
  ground.add<Collider2D>().size = {60, 1};
  for (int i = 0; i < 4; ++i) {
    GameObject& zone = scene->create("zone");
    // Centres fall at x = -6, -2, 2 and 6, so zones 2 wide leave gaps of 2 between them.
    zone.setPosition({static_cast<float>(i) * 4 - 6, 1, 0});
    auto& c = zone.add<Collider2D>();
    c.size = {2, 2};
    c.isTrigger = true;
  }
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      GameObject& box = scene->create("box");
      // Columns run from x = -5.25 to 4.2 and rows from y = 0.5 to 19.88.
      box.setPosition(
          {(static_cast<float>(col) - kColumns / 2.0f) * 1.05f, 0.5f + static_cast<float>(row) * 1.02f, 0});
      box.add<host::Body2D>();
      box.add<Collider2D>();
      box.add<host::SpriteRenderer>();
    }
  }
  for (int i = 0; i < scenery; ++i) scene->create("scenery").add<host::SpriteRenderer>();
  return scene;
}

// Takes a copy, so sorting leaves the caller's frame order alone. An even count yields the upper
// middle value: 300 samples give sorted index 150.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration needs a fresh scene and world, since a settled tower would no longer give the
// same load.
void TowerSettles(benchmark::State& state) {
  const int scenery = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<Scene> scene = tower(scenery);
    PhysicsWorld world;
    // Syncing before the loop keeps the first pass over the new scene out of frame one's time.
    world.sync(*scene);
    double advanceTotal = 0, stepTotal = 0;
    std::vector<double> hostPerFrame, stepPerFrame;
    size_t events = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      // Holding the events in a named vector delays freeing them until after the clock is read.
      const std::vector<host::ContactEvent> e = world.advance(*scene, kFrameTime);
      const double advance = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      events += e.size();
      advanceTotal += advance;
      stepTotal += world.lastStepSeconds();
      // Subtracted frame by frame, because the median of the differences need not equal the
      // difference of the medians.
      hostPerFrame.push_back(advance - world.lastStepSeconds());
      stepPerFrame.push_back(world.lastStepSeconds());
    }
    benchmark::DoNotOptimize(events);
    // Only the summed advance time is reported, in seconds; building the scene and the first sync
    // stay out.
    state.SetIterationTime(advanceTotal);
    state.counters["box2d_step_ms"] = stepTotal * 1e3;
    state.counters["host_ms"] = (advanceTotal - stepTotal) * 1e3;
    state.counters["host_pct_of_step"] = 100 * (advanceTotal - stepTotal) / stepTotal;
    state.counters["frame_step_us_median"] = median(stepPerFrame) * 1e6;
    state.counters["frame_host_us_median"] = median(hostPerFrame) * 1e6;
    state.counters["contacts"] = static_cast<double>(events);
  }
}

// The counters are assigned, not accumulated, so a single iteration per repetition lets the
// aggregates cover all 15 runs.
BENCHMARK(TowerSettles)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
