// Plays many consecutive quakes in one headless run with random shaking, taps, purchases and repairs,
// and reports failed lookups and resident memory along the way. Build it with the asan preset to
// have the sanitizers watch the run.
//
// usage: tremor_soak [QUAKES] [SEED]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/audio/recording_audio.h"
#include "app/runner.h"
#include "host/animator.h"
#include "host/log.h"
#include "tests/support/cycle_driver.h"

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int quakes = argc > 1 ? std::atoi(argv[1]) : 1000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  const auto dir = std::filesystem::temp_directory_path() / ("tremor-soak-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  app::RecordingAudio audio;
  host::EngineConfig c;
  c.scenesDir = app::scenesDirectory();
  c.dataDir = dir.string();
  c.seed = seed;
  c.options["ads"] = "watch";
  c.options["services"] = "online";
  c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
  host::Engine engine(c);
  engine.useAudio(&audio);
  engine.strings = host::StringTable::load(app::langDirectory(), c.device.language);
  // Plenty of both, so that every repair and purchase can be paid.
  engine.store->setInt("goldSave", 100000000);
  engine.store->setFloat("energySave", 10000000);
  engine.loadSceneNow("scene-main");
  testing_support::CycleDriver driver(engine);
  std::mt19937 rng(seed);
  const float dt = app::heldFrameTime(1.0 / 30);
  const char* purchases[] = {"Button_Vocano", "Button_fault", "Button_wave"};
  long firstKb = 0, frames = 0;
  int failed = 0, stuck = 0;
  for (int q = 0; q < quakes; ++q) {
    driver.shakeFrames = 40 + static_cast<int>(rng() % 200);
    driver.skipRepairShow = rng() % 3 == 0;
    driver.buyFirst = rng() % 4 == 0 ? purchases[rng() % 3] : "";
    const int n = driver.playOneQuake([&] {
      engine.frame(dt);
      audio.advance(dt);
    });
    frames += n;
    if (n >= 6000) {
      ++stuck;
      if (stuck <= 2) {
        std::printf("stuck quake %d (shake %d, skip %d, buy %s):", q + 1, driver.shakeFrames,
                    driver.skipRepairShow, driver.buyFirst.c_str());
        for (const char* o : {"Button fix", "Button skip", "Menu02", "Menu03", "switchMenu"})
          if (host::GameObject* g = engine.tryFind(o))
            if (auto* a = g->tryGet<host::Animator>())
              for (const auto& [k, v] : a->params)
                if (v.value > 0.5f) std::printf(" %s.%s", o, k.c_str());
        std::printf("\n");
      }
    }
    for (const auto& line : engine.log.lines()) failed += line.rfind("lookup failed: ", 0) == 0;
    engine.log.clear();
    audio.clearCalls();
    if (q == 0) firstKb = residentKb();
    if ((q + 1) % 10 == 0 || q + 1 == quakes)
      std::printf(
          "quake %d: %ld frames so far, %d failed lookups, %d quakes stuck, RSS %ld kB (after the first: %ld "
          "kB)\n",
          q + 1, frames, failed, stuck, residentKb(), firstKb);
    std::fflush(stdout);  // progress shows as it comes, also when written to a file
  }
  std::filesystem::remove_all(dir);
  return failed == 0 && stuck == 0 ? 0 : 1;
}
