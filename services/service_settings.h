// The identifiers of the outside services, read from settings.json in the game's config folder:
// the leaderboard of the game-services client and the rewarded-video application and unit.
#pragma once

#include <string>

#include "host/log.h"
#include "host/scene_loader.h"

namespace host {
class Engine;
}

namespace services {

struct ServiceSettings {
  std::string leaderboardId;
  std::string adAppId;
  std::string adRewardedUnitId;
};

// A malformed settings file. It is a scene error so that the front ends stop the game with its
// message, as they do for a malformed scene file.
class ServiceSettingsError : public host::SceneError {
 public:
  using host::SceneError::SceneError;
};

// Reads `configDir`/settings.json. A missing file is created with local placeholders (if the folder
// cannot be written, the placeholders are used and one log line says so). Throws
// ServiceSettingsError naming the file, the JSON path and what was expected.
// Logs to `log`, or else to stderr.
ServiceSettings readServiceSettings(const std::string& configDir, host::Log* log = nullptr);

// The settings of this engine's run, read once from Engine::config().options["configDir"]. A
// malformed file throws here, ending the caller's step, and stops the game when the scene that is
// loading has finished loading.
const ServiceSettings& serviceSettings(host::Engine& engine);

}  // namespace services
