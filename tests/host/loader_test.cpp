#include <gtest/gtest.h>

#include "host/scene_loader.h"

namespace {

std::string errorOf(const std::string& json) {
  try {
    host::loadSceneJson(nlohmann::json::parse(json), "scenes/bad.json");
  } catch (const host::SceneError& e) {
    return e.what();
  }
  return "";
}

TEST(SceneLoader, ErrorsNameTheFileTheJsonPathAndWhatWasExpected) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"name": "s"})", "scenes/bad.json: /: expected a member \"objects\""},
      {R"({"name": "s", "objects": [{"name": "a", "position": [1]}]})",
       "scenes/bad.json: /objects/0/position: expected an array of 2 or 3 numbers"},
      {R"({"name": "s", "objects": [{"name": "a"}, {"name": "b", "components": [{"type": "sprite", "order": 1.5}]}]})",
       "scenes/bad.json: /objects/1/components/0/order: expected an integer"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"behaviour": "NoSuchClass"}]}]})",
       "scenes/bad.json: /objects/0/components/0/behaviour: expected a behaviour class (no class \"NoSuchClass\")"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "button", "onClick": [{"target": "/missing", "method": "m"}]}]}]})",
       "scenes/bad.json: /objects/0/components/0/onClick/0/target: no object at \"/missing\""},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "animator", "layers": [{"states": [{"name": "x", "clip": "none"}]}]}]}]})",
       "scenes/bad.json: /objects/0/components/0/layers/0/states/0/clip: expected the name of a clip of this scene (no clip \"none\")"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "wobble"}]}]})",
       "scenes/bad.json: /objects/0/components/0/type: expected a component type (\"wobble\" is not one)"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.json), c.message);
}

TEST(SceneLoader, AFileThatIsNotJsonIsRefusedWithItsName) {
  try {
    host::loadSceneFile("/nonexistent/scene.json");
    FAIL();
  } catch (const host::SceneError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/scene.json: cannot be read");
  }
}

}  // namespace
