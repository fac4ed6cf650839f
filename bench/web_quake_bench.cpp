// The browser build's speed against the desktop build's: one frame of "scene-main" in a
// magnitude-10 quake, run by each build's headless runner (the browser build's on Node) with the
// same scene and input: shaken at +-1.2 g every frame, a magnitude-10 quake within the first two
// seconds and the quakes that follow. A frame's time is the difference of two runs, one of 9000
// frames (five minutes of play) more than the other, over those frames, so that starting the process
// (and compiling the wasm) and loading the scene drop out.
//
//   WebQuakeFrame   counters native_us and wasm_us per quake frame, and their ratio wasm_ratio
//
// Needs the browser build (scripts/web-build.sh); without it the benchmark says so and skips.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWarmFrames = 60, kMeasuredFrames = 9000;

struct Run {
  fs::path input, data;
};

// Seconds one runner takes for `frames` frames, or a negative number when it fails.
double timeRun(const std::string& command, const Run& run, int frames) {
  fs::remove_all(run.data);
  const std::string line = command +
                           " --headless --scene scene-main --seed 7 --now 2026-01-01T12:00:00 --frames " +
                           std::to_string(frames) + " --input " + run.input.string() + " --data " +
                           run.data.string() + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(line.c_str());
  const auto end = std::chrono::steady_clock::now();
  return status == 0 ? std::chrono::duration<double>(end - start).count() : -1;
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
    // Shaken as hard as a hand can, left and right every frame: magnitude 10 within the warm frames.
    std::ofstream in(run.input);
    for (int f = 0; f < kWarmFrames + kMeasuredFrames; ++f)
      in << f << " accel " << (f % 2 ? "1.2" : "-1.2") << "\n";
  }
  const std::string native = TREMOR_NATIVE_RUNNER, node = "node " + wasm;
  double nativeSeconds = 0, wasmSeconds = 0;
  for (auto _ : state) {
    const double n0 = timeRun(native, run, kWarmFrames),
                 n1 = timeRun(native, run, kWarmFrames + kMeasuredFrames);
    const double w0 = timeRun(node, run, kWarmFrames), w1 = timeRun(node, run, kWarmFrames + kMeasuredFrames);
    if (n0 < 0 || n1 < 0 || w0 < 0 || w1 < 0) {
      state.SkipWithError("a runner failed");
      break;
    }
    nativeSeconds += n1 - n0;
    wasmSeconds += w1 - w0;
  }
  fs::remove_all(dir);
  const double runs = static_cast<double>(state.iterations()) * kMeasuredFrames;
  state.counters["native_us"] = nativeSeconds / runs * 1e6;
  state.counters["wasm_us"] = wasmSeconds / runs * 1e6;
  state.counters["wasm_ratio"] = nativeSeconds > 0 ? wasmSeconds / nativeSeconds : 0;
}
BENCHMARK(WebQuakeFrame)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kSecond);

}  // namespace
