/*
 * Chooses and holds the game-services client of one engine, and delivers queued answers to the
 * game in a later frame. The first request for the client builds it from the engine's options;
 * later ones return the same object.
 */
#include "services/game_services.h"

#include <utility>

#include "host/engine.h"
#include "host/store.h"
#include "services/http_game_services.h"
#include "services/leaderboard_screen.h"
#include "services/local_game_services.h"
#include "services/service_settings.h"

namespace services {

void AnswerQueue::push(std::function<void()> answer) {
  answers_.push_back({pumps_, std::move(answer)});
}

void AnswerQueue::pump() {
  // An answer queued before the first pump carries 0: that pump has current = 0 and leaves it, the
  // next has 1 and runs it. Answers queued by a running answer carry current + 1, so they cannot
  // keep this loop going.
  const long current = pumps_++;
  while (!answers_.empty() && answers_.front().queuedAt < current) {
    // Taken off the queue before it runs, so an answer that throws is not run again.
    const std::function<void()> run = std::move(answers_.front().run);
    answers_.pop_front();
    run();
  }
}

namespace {

struct EngineClient {
  std::unique_ptr<GameServices> client;
};

EngineClient& slotOf(host::Engine& engine) {
  return engine.part<EngineClient>();
}

}  // namespace

bool isServerUrl(const std::string& services) {
  return services.rfind("http://", 0) == 0 || services.rfind("https://", 0) == 0;
}

bool serverClientCanWait() {
  return transportCanWait();
}

GameServices& gameServices(host::Engine& engine) {
  EngineClient& slot = slotOf(engine);
  if (slot.client) return *slot.client;
  // The client is set up with the service settings, so a malformed file stops the game here.
  serviceSettings(engine);
  const auto& options = engine.config().options;
  const auto mode = options.find("services");
  // A missing mode, or an unknown one, means online.
  const bool online = mode == options.end() || mode->second != "offline";
  const std::string file =
      engine.config().dataDir.empty() ? std::string(":memory:") : engine.config().dataDir + "/services.db";
  const auto presenter = [&engine](const std::vector<ScoreEntry>& entries, const std::string& localUserId) {
    showLeaderboardScreen(engine, entries, localUserId);
  };
  if (mode != options.end() && isServerUrl(mode->second)) {
    // A scripted run waits for the server's answers each frame, so that it is reproducible.
    slot.client = std::make_unique<HttpGameServices>(
        mode->second, file, presenter, [&engine] { return engine.store->getString("cityNameP"); },
        engine.config().device.platform == "headless", &engine.log);
    return *slot.client;
  }
  slot.client = std::make_unique<LocalGameServices>(file, online, presenter, &engine.log);
  return *slot.client;
}

// The client held before is destroyed here, so references that gameServices returned earlier
// become invalid.
void useGameServices(host::Engine& engine, std::unique_ptr<GameServices> client) {
  slotOf(engine).client = std::move(client);
}

}  // namespace services
