// A headless game for tests: a fresh data folder, the recording audio backend, a loaded scene,
// and helpers to run frames and press things the way the runner does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/audio/recording_audio.h"
#include "app/runner.h"
#include "host/engine.h"
#include "host/log.h"
#include "host/registry.h"
#include "host/scene_loader.h"
#include "tests/support/temp_dirs.h"

namespace testing_support {

// A new empty folder for each call: test processes run in parallel, and a test may hold several games.
inline std::string freshDataDir(const std::string& name) {
  static int made = 0;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tremor-test-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return removedAtExit(dir).string();
}

inline std::string scenesDir() {
  return std::string(TREMOR_SOURCE_DIR) + "/scenes";
}

struct GameRunOptions {
  std::string dataDir;  // empty: a fresh one
  std::string language = "en";
  float battery = 1;
  uint64_t seed = 1;
  std::string ads = "watch";
  std::string services = "online";
};

class GameRun {
 public:
  explicit GameRun(const GameRunOptions& o = {})
      : dataDir(o.dataDir.empty() ? freshDataDir("run") : o.dataDir) {
    host::EngineConfig c;
    c.scenesDir = scenesDir();
    c.dataDir = dataDir;
    c.seed = o.seed;
    c.device.language = o.language;
    c.device.batteryLevel = o.battery;
    c.device.platform = "headless";
    c.options["ads"] = o.ads;
    c.options["services"] = o.services;
    c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
    engine = std::make_unique<host::Engine>(c);
    engine->useAudio(&audio);
    engine->strings = host::StringTable::load(app::langDirectory(), o.language);
  }

  void load(const std::string& scene) { engine->loadSceneNow(scene); }
  void loadJson(const std::string& json) {
    engine->startScene(host::loadSceneJson(nlohmann::json::parse(json), "test"));
  }

  // Runs n frames of 1/30 s (held so that the game reads 30 frames per second).
  void frames(int n, float dt = app::heldFrameTime(1.0 / 30)) {
    for (int i = 0; i < n; ++i) {
      engine->frame(dt);
      audio.advance(dt);
    }
  }
  host::GameObject& find(const std::string& path) { return engine->find(path); }
  template <class T>
  T& get(const std::string& path) {
    return engine->find(path).get<T>();
  }
  void tap(float x = 640, float y = 144) {
    engine->queue({host::InputEvent::Kind::PointerDown, {x, y}});
    engine->queue({host::InputEvent::Kind::PointerUp, {x, y}});
  }
  void click(const std::string& path) {
    const host::Vec2 p = engine->clickPoint(engine->find(path));
    tap(p.x, p.y);
  }
  void send(const std::string& path, const std::string& method) {
    host::InputEvent e{host::InputEvent::Kind::Send, {}};
    e.object = path;
    e.method = method;
    engine->queue(e);
  }
  int failedLookups() const {
    int n = 0;
    for (const auto& l : engine->log.lines()) n += l.rfind("lookup failed: ", 0) == 0;
    return n;
  }

  std::string dataDir;
  app::RecordingAudio audio;
  std::unique_ptr<host::Engine> engine;
};

}  // namespace testing_support
