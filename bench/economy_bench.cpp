// The economy's costs that a frame can meet: posting a score and loading the board through the
// shipped game-services client (a durable SQLite write and a read), and drawing the seismogram of a
// long quake.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/economy/seismogram.h"
#include "services/local_game_services.h"

namespace {

void BM_PostAndLoadScores(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tremor-bench-services-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  services::LocalGameServices client((dir / "services.db").string(), true,
                                     [](const std::vector<services::ScoreEntry>&, const std::string&) {});
  client.signIn([](bool) {});
  client.pump();
  client.pump();
  int64_t score = 0;
  for (auto _ : state) {
    client.postScore("board", ++score, [](bool ok) { benchmark::DoNotOptimize(ok); });
    client.loadScores("board",
                      [](std::vector<services::ScoreEntry> e) { benchmark::DoNotOptimize(e.size()); });
    client.pump();
    client.pump();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PostAndLoadScores)->Unit(benchmark::kMicrosecond);

void BM_SeismogramColumns(benchmark::State& state) {
  std::vector<float> samples(game::seismogram::kMaxSamples);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 42);
  for (auto _ : state) benchmark::DoNotOptimize(game::seismogram::columnPeaks(samples, 120));
}
BENCHMARK(BM_SeismogramColumns)->Unit(benchmark::kMicrosecond);

}  // namespace
