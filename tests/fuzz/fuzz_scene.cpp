// Fuzzes the scene-file loader as the game meets a file: the text is parsed with exceptions on,
// the scene built, and its physics made and stepped. Any bytes either play or fail with a
// SceneError; anything else (another exception, a sanitizer report, an assertion) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/engine.h"
#include "host/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    std::unique_ptr<host::Scene> scene =
        host::loadSceneJson(host::parseSceneText(text, "fuzz.json"), "fuzz.json");
    host::Engine engine{host::EngineConfig{}};
    engine.startScene(std::move(scene));
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 30);
  } catch (const host::SceneError&) {
  }
  return 0;
}
