// The steps of loading "scene-main" from its file on the plain path (no kept copies): parsing the
// JSON, expanding its instances, and building the scene from the expanded tree, and freeing it. Each is
// quoted against the 16.7 ms of one frame at 60 frames per second (counter "of_frame").
// TREMOR_SCENES points the benchmark at another folder of scene files, to compare two formats.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "host/scene_expand.h"
#include "host/scene_loader.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::string mainFile() {
  return app::scenesDirectory() + "/scene-main.json";
}

std::string readAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void report(benchmark::State& state) {
  state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SceneFileParse(benchmark::State& state) {
  const std::string text = readAll(mainFile());
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
  report(state);
}
BENCHMARK(SceneFileParse)->Unit(benchmark::kMillisecond);

// Expanding the parsed document, which it consumes (making the copy it is handed, and freeing what
// it gives back, are not timed).
void SceneFileExpand(benchmark::State& state) {
  const nlohmann::json doc = nlohmann::json::parse(readAll(mainFile()));
  nlohmann::json parsed, expanded;
  for (auto _ : state) {
    state.PauseTiming();
    expanded = nullptr;
    parsed = doc;
    state.ResumeTiming();
    expanded = host::expandInstances(std::move(parsed), mainFile());
  }
  report(state);
}
BENCHMARK(SceneFileExpand)->Unit(benchmark::kMillisecond);

// Building the scene from the expanded tree, and freeing it.
void SceneFileBuild(benchmark::State& state) {
  const auto doc = std::make_shared<const nlohmann::json>(
      host::expandInstances(nlohmann::json::parse(readAll(mainFile())), mainFile()));
  for (auto _ : state) benchmark::DoNotOptimize(host::loadSceneJson(doc, mainFile()));
  report(state);
}
BENCHMARK(SceneFileBuild)->Unit(benchmark::kMillisecond);

}  // namespace
