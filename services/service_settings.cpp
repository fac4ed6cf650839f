/*
 * Reads the service identifiers from settings.json in the configuration folder and keeps the
 * outcome for each engine. A missing file is replaced by one with placeholders, and the
 * placeholders are used; a file that exists but is malformed raises ServiceSettingsError instead.
 * serviceSettings stores either the settings or the error text, so later calls repeat the first
 * outcome without reading the file again.
 */
#include "services/service_settings.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "host/engine.h"
#include "host/log.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// Serves both as the content of a new file and as the result when none exists, so the run that
// creates the file and the next one get the same values.
const ServiceSettings kPlaceholders{"tremor.local.experience", "tremor-local-ads", "tremor-local-rewarded"};

std::string placeholderText() {
  // The ordered variant writes the keys in this order instead of sorting them.
  const nlohmann::ordered_json doc = {{"leaderboardId", kPlaceholders.leaderboardId},
                                      {"adAppId", kPlaceholders.adAppId},
                                      {"adRewardedUnitId", kPlaceholders.adRewardedUnitId}};
  return doc.dump(2) + "\n";
}

// Writes the placeholder file through a temporary name, so that a reader never sees half a file.
bool createPlaceholderFile(const fs::path& file, std::string& why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The process id keeps two processes that start together from writing to the same temporary
  // file.
  const fs::path temp = file.string() + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary);
    out << placeholderText();
    // Flushing brings out write errors before the rename, including a failed open because the
    // folder could not be made.
    if (!out.flush()) {
      why = "cannot write " + temp.string();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    why = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::string requiredString(const nlohmann::json& doc, const std::string& key, const std::string& file) {
  const auto it = doc.find(key);
  if (it == doc.end())
    throw ServiceSettingsError(file + ": /" + key + ": expected a non-empty string (it is missing)");
  // The type is tested first because get<std::string>() throws its own exception for a number or
  // null.
  if (!it->is_string() || it->get<std::string>().empty())
    throw ServiceSettingsError(file + ": /" + key + ": expected a non-empty string");
  return it->get<std::string>();
}

struct EngineSettings {
  std::optional<ServiceSettings> settings;
  std::string error;
  bool stopPending = false;

  // Raises a stored failure once more when a scene has loaded. The flag is cleared before the
  // throw, so later loads pass.
  void sceneLoaded(host::Engine&) {
    if (!stopPending) return;
    stopPending = false;
    throw ServiceSettingsError(error);
  }
};

}  // namespace

ServiceSettings readServiceSettings(const std::string& configDir, host::Log* log) {
  const fs::path file = fs::path(configDir) / "settings.json";
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    std::string why;
    if (!createPlaceholderFile(file, why)) {
      const std::string line = "service settings " + name + " are missing and cannot be created (" + why +
                               "); using local placeholders";
      if (log)
        log->write(line);
      else
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Reached whether or not the file could be written; a failed write costs only a log line.
    return kPlaceholders;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ServiceSettingsError(name + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw ServiceSettingsError(name + ": not valid JSON (" + e.what() + ")");
  }
  // Text such as [] or 3 parses as valid JSON but has no keys to look up.
  if (!doc.is_object()) throw ServiceSettingsError(name + ": expected an object of settings");
  return {requiredString(doc, "leaderboardId", name), requiredString(doc, "adAppId", name),
          requiredString(doc, "adRewardedUnitId", name)};
}

const ServiceSettings& serviceSettings(host::Engine& engine) {
  EngineSettings& slot = engine.part<EngineSettings>();
  if (slot.settings) return *slot.settings;
  if (!slot.error.empty()) throw ServiceSettingsError(slot.error);
  const auto dir = engine.config().options.find("configDir");
  try {
    slot.settings =
        readServiceSettings(dir == engine.config().options.end() ? "config" : dir->second, &engine.log);
  } catch (const ServiceSettingsError& e) {
    // Stored before rethrowing, so that this caller, later callers and the scene-load hook all
    // report the same text.
    slot.error = e.what();
    slot.stopPending = true;
    throw;
  }
  return *slot.settings;
}

}  // namespace services
