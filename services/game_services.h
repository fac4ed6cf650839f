// The game-services client: the local user's identity, sign-in, and one online leaderboard per
// identifier. Every answer arrives through a callback on the main thread, in a later frame than
// the request, when the engine's pump runs (`pump`).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {
class Engine;
}

namespace services {

struct ScoreEntry {
  std::string userId;
  std::string playerName;
  int64_t score = 0;
  int rank = 0;  // 1 for the best; equal scores share a rank
};

class GameServices {
 public:
  virtual ~GameServices() = default;

  // The local user's identifier, made once and kept.
  virtual std::string localUserId() = 0;
  virtual void signIn(std::function<void(bool)> done) = 0;
  virtual bool isSignedIn() const = 0;
  // The leaderboard keeps each user's best score.
  virtual void postScore(const std::string& leaderboardId, int64_t score, std::function<void(bool)> done) = 0;
  // Opens the client's own leaderboard screen (rank, player, score) over the game.
  virtual void showLeaderboard(const std::string& leaderboardId) = 0;
  // The scores in rank order, with user identifiers and ranks; an empty list when unavailable.
  virtual void loadScores(const std::string& leaderboardId,
                          std::function<void(std::vector<ScoreEntry>)> done) = 0;
  // Delivers the answers that have become due. Run once per frame on the main thread.
  virtual void pump() = 0;
};

// Answers waiting for delivery. An answer is delivered by the second pump that starts after it was
// queued, so it reaches the game in a later frame than its request, whichever step of the frame
// made the request (before or after the pump).
class AnswerQueue {
 public:
  void push(std::function<void()> answer);
  // Runs the due answers in the order they were queued. An answer that throws ends the pump; the
  // answers behind it stay queued for the next one.
  void pump();
  bool empty() const { return answers_.empty(); }

 private:
  struct Answer {
    long queuedAt;
    std::function<void()> run;
  };
  std::deque<Answer> answers_;
  long pumps_ = 0;
};

// Whether a `services` option names a score server (http:// or https://) rather than a mode.
bool isServerUrl(const std::string& services);
// Whether the score server's client can wait for its answers within a frame, as the headless runner
// needs to be reproducible. The browser build's answers come only between the page's tasks, so its
// headless runner for Node cannot use a server (the page can).
bool serverClientCanWait();

// The client of this engine's run, by Engine::config().options["services"]: the local implementation
// over `services.db` in the data folder, online or offline, or the client of the score server at a
// URL. Made on first use; it lives as long as the engine.
GameServices& gameServices(host::Engine& engine);

// Replaces the client of this engine (tests use a scripted one).
void useGameServices(host::Engine& engine, std::unique_ptr<GameServices> client);

}  // namespace services
