#include <benchmark/benchmark.h>

#include "app/audio/synth.h"

// Every clip the desktop game makes at start, at a device rate.
static void BM_SynthesizeAllClips(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const app::ClipInfo& clip : app::clipList()) benchmark::DoNotOptimize(app::synthesize(clip.name, rate));
  }
}
BENCHMARK(BM_SynthesizeAllClips)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

static void BM_SynthesizeClip(benchmark::State& state) {
  const app::ClipInfo& clip = app::clipList()[static_cast<size_t>(state.range(0))];
  state.SetLabel(clip.name);
  for (auto _ : state) benchmark::DoNotOptimize(app::synthesize(clip.name, 44100));
}
BENCHMARK(BM_SynthesizeClip)->DenseRange(0, static_cast<int>(app::clipList().size()) - 1)->Unit(benchmark::kMillisecond);
