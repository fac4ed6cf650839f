// Scene files: JSON read with checks, each error naming the file, the JSON path and what was expected
// ("scenes/scene-main.json: /objects/12/components/3/fields/maxChance: expected an integer").
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/scene.h"

namespace host {

class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

class Engine;

// Loads a whole scene: either everything or nothing (a SceneError). A file loaded before, and
// unchanged since, is copied from the scene first built from it: by the scene worker ahead of the
// load when copyAhead started it, else at the load.
std::unique_ptr<Scene> loadSceneFile(const std::string& file);
// Starts the copy that the next load of `file` takes, on the scene worker, unless one is under way
// or the file was never loaded. The engine calls it after a load has sent the scene left behind to
// the worker to be freed, so that the worker frees that scene before it makes the next, and no
// more than two scenes are ever held at once.
void copyAhead(const std::string& file);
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
