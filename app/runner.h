// The command line of `tremor`: the desktop game, or the headless runner with its scripted input.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "host/engine.h"

namespace app {

// The frame times the runner takes, in seconds.
inline constexpr double kShortestFrame = 0.001, kLongestFrame = 1;
// The exit status of a game whose data folder another game process holds.
inline constexpr int kFolderInUse = 4;

// Holds the data folder for the process's life, so that two games never share its stores.
class DataFolderLock {
 public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // 0 once held; otherwise the exit status, with the one-line reason written to `err`: 2 when
  // `dir` is not a folder that can be opened, kFolderInUse when another process holds it.
  int take(const std::string& dir, std::ostream& err);

 private:
  int fd_ = -1;
};

// A frame time the game reads back exactly: 1/30 gives 30 frames per second, not 29.
float heldFrameTime(double seconds);

struct RunOptions {
  bool headless = false;
  std::string scene = "scene-title";
  std::string dataDir;
  std::optional<std::string> lang;
  std::optional<float> battery;
  uint64_t seed = 1;
  std::optional<std::string> now;
  long frames = 3000;
  float dt = heldFrameTime(1.0 / 30);
  int width = 1280, height = 720;
  std::string inputFile;
  std::vector<std::string> watches;
  std::string traceFile;
  std::string screenshot;
  std::string audioFile;  // the run's mixed sound as a WAV file
  long timeFrom = -1;     // writes the wall time of the frames from this one on to stderr
  std::string ads = "watch";
  std::string services = "online";
  bool fullscreen = false;
};

RunOptions parseArgs(const std::vector<std::string>& args);  // throws UsageError
// A --now value (local time, YYYY-MM-DDTHH:MM:SS) as a moment; throws UsageError.
std::chrono::system_clock::time_point parseNow(const std::string& s);
std::string scenesDirectory();
// The game's string tables: lang/ in the game's folder, or the folder TREMOR_LANG names.
std::string langDirectory();
std::string defaultDataDirectory();

// One watched value in the runner's JSON form; null for what is not found.
std::string watchValue(host::Engine& engine, const std::string& expr);
// JSON text with floats in their shortest single-precision form.
std::string toJsonText(const nlohmann::json& value);

// Runs the headless game; returns the exit status. The final JSON report goes to `out`.
int runHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);
// The engine's settings for a run; a run with a window takes the device facts of the machine.
host::EngineConfig makeConfig(const RunOptions& options, const host::Device& machine);

// A front end that plays in a window: whether one can open here (`why` says what is missing when
// not), and the game in it until it quits, returning the exit status.
struct WindowedFrontEnd {
  bool (*available)(std::string& why);
  int (*run)(const RunOptions& options, std::ostream& err);
};

// Parses the arguments and runs the headless runner, or the game in the front end's window (none:
// a build without one says so and exits with 3).
int runMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const WindowedFrontEnd* windowed = nullptr);

}  // namespace app
