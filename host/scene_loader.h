// Scene files: JSON read with checks, each error naming the file, the JSON path and what was expected
// ("scenes/scene-main.json: /objects/12/components/3/fields/maxChance: expected an integer").
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "host/scene.h"

namespace host {

class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

class Engine;

// Loads a whole scene: either everything or nothing (a SceneError).
std::unique_ptr<Scene> loadSceneFile(const std::string& file);

// The scene files an engine has read: each parsed once, and again only when it changes on disk.
// Every quake reloads the main scene, and parsing its file costs about three times as much as
// building the scene from what was parsed.
class SceneFiles {
 public:
  std::unique_ptr<Scene> load(const std::string& file);

 private:
  struct Parsed {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const nlohmann::json> doc;
  };
  std::map<std::string, Parsed> files_;
};

std::unique_ptr<Scene> loadSceneJson(const nlohmann::json& doc, const std::string& file);
// The same from a document that the scene may keep (its templates are built from it later).
std::unique_ptr<Scene> loadSceneJson(std::shared_ptr<const nlohmann::json> doc, const std::string& file);

// A scene file's text as JSON. A SceneError naming the file, and the JSON path where it can, when
// the text is larger than kMaxSceneBytes, nests arrays and objects deeper than kMaxSceneDepth,
// holds a number no float can hold, or is not JSON.
inline constexpr size_t kMaxSceneBytes = 64u << 20;
inline constexpr size_t kMaxSceneDepth = 128;
nlohmann::json parseSceneText(const std::string& text, const std::string& file);

// Builds a copy of a template below `parent` (or at the root) from its stored definition.
GameObject& instantiateTemplate(Scene& scene, const GameObject& templ, GameObject* parent);

}  // namespace host
