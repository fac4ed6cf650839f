// Fuzzes the scene-file loader: any bytes either load as a scene or fail with a SceneError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;
  try {
    host::loadSceneJson(doc, "fuzz.json");
  } catch (const host::SceneError&) {
  }
  return 0;
}
