#include <benchmark/benchmark.h>

#include <vector>

#include "app/audio/mixer.h"
#include "app/audio/synth.h"

// Every clip the desktop game makes at start, at a device rate.
static void BM_SynthesizeAllClips(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const app::ClipInfo& clip : app::clipList())
      benchmark::DoNotOptimize(app::synthesize(clip.name, rate));
  }
}
BENCHMARK(BM_SynthesizeAllClips)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

static void BM_SynthesizeClip(benchmark::State& state) {
  const app::ClipInfo& clip = app::clipList()[static_cast<size_t>(state.range(0))];
  state.SetLabel(clip.name);
  for (auto _ : state) benchmark::DoNotOptimize(app::synthesize(clip.name, 44100));
}
BENCHMARK(BM_SynthesizeClip)
    ->DenseRange(0, static_cast<int>(app::clipList().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// One second of a strong quake's mix at the desktop's rate: both rumbles, the siren, the music,
// the ocean, and a crash started every few frames; the voices' sum, ducking and the limiter.
static void BM_MixQuakeSecond(benchmark::State& state) {
  static const app::Mixer made = [] {
    app::Mixer m(44100);
    m.makeClips();
    return m;
  }();
  app::Mixer mixer = made;
  for (const char* loop : {"rumble", "rumble_deep", "music", "ocean01s"}) mixer.play(loop, 1, true);
  std::vector<float> out(44100 / 30);
  for (auto _ : state) {
    for (int frame = 0; frame < 30; ++frame) {
      if (frame % 6 == 0) mixer.playOneShot(frame % 12 == 0 ? "quake_crash" : "impact", 4);
      if (frame % 27 == 0) mixer.play("alarm02", 0.2f, false);
      mixer.render(out, out.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(BM_MixQuakeSecond)->Unit(benchmark::kMillisecond);
