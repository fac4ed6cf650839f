// The browser build's speed against the desktop build's: one frame of "scene-main" in a
// magnitude-10 quake, run by each build's headless runner (the browser build's on Node) with the
// same scene and input: shaken at +-1.2 g every frame, which brings the quake to magnitude 10 by
// frame 150; the measured frames are the 240 after it, the quake at its height, before the report,
// timed by each runner's own clock (--time-from), so that starting the process, compiling the wasm
// and loading the scene drop out.
//
//   WebQuakeFrame   counters native_us and wasm_us per quake frame, and their ratio wasm_ratio
//
// Needs the browser build (scripts/web-build.sh); without it the benchmark says so and skips.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWarmFrames = 150, kMeasuredFrames = 240;

struct Run {
  fs::path input, data;
};

// Seconds one runner takes for the measured frames (its own clock, from --time-from), or a negative
// number when it fails.
double timeRun(const std::string& command, const Run& run, const fs::path& timing) {
  fs::remove_all(run.data);
  const std::string line =
      command + " --headless --scene scene-main --seed 7 --now 2026-01-01T12:00:00 --frames " +
      std::to_string(kWarmFrames + kMeasuredFrames) + " --time-from " + std::to_string(kWarmFrames) +
      " --input " + run.input.string() + " --data " + run.data.string() + " >/dev/null 2>" + timing.string();
  if (std::system(line.c_str()) != 0) return -1;
  std::ifstream in(timing);
  std::string word;
  double seconds = -1;
  while (in >> word)
    if (word == "took") in >> seconds;
  return seconds;
}

void WebQuakeFrame(benchmark::State& state) {
  const std::string wasm = TREMOR_WEB_RUNNER;
  if (!fs::exists(wasm)) {
    state.SkipWithError("no browser build: run scripts/web-build.sh");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("tremor-web-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Run run{dir / "quake.input", dir / "data"};
  {
    // Shaken left and right every frame: magnitude 10 by the end of the warm frames.
    std::ofstream in(run.input);
    for (int f = 0; f < kWarmFrames + kMeasuredFrames; ++f)
      in << f << " accel " << (f % 2 ? "1.2" : "-1.2") << "\n";
  }
  const std::string native = TREMOR_NATIVE_RUNNER, node = "node " + wasm;
  const fs::path timing = dir / "timing.txt";
  double nativeSeconds = 0, wasmSeconds = 0;
  for (auto _ : state) {
    const double n = timeRun(native, run, timing), w = timeRun(node, run, timing);
    if (n < 0 || w < 0) {
      state.SkipWithError("a runner failed");
      break;
    }
    nativeSeconds += n;
    wasmSeconds += w;
  }
  fs::remove_all(dir);
  const double runs = static_cast<double>(state.iterations()) * kMeasuredFrames;
  state.counters["native_us"] = nativeSeconds / runs * 1e6;
  state.counters["wasm_us"] = wasmSeconds / runs * 1e6;
  state.counters["wasm_ratio"] = nativeSeconds > 0 ? wasmSeconds / nativeSeconds : 0;
}
BENCHMARK(WebQuakeFrame)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kSecond);

}  // namespace
