// The game-services client of the shared score server (tremor-scores), chosen by `--services URL`.
// The local user keeps the identifier of services.db; the server's player (its identifier and
// token) is made at the first sign-in and kept in services.db beside it. Posts are written to
// services.db before they are sent and removed once the server has taken them (or refused them for
// good), so a post made while the server is away is sent again later, in order, even after a
// restart of the game.
//
// Requests run on one worker thread that this client starts and joins; answers are delivered on
// the game thread by `pump`, in a later frame than their request.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/game_services.h"
#include "services/local_game_services.h"

struct sqlite3;

namespace httplib {
class Client;
}

namespace services {

class HttpGameServices : public GameServices {
 public:
  // `url` is http://HOST:PORT or https://HOST:PORT. `cityName` gives the name to show on the board
  // at sign-in. With `waitForAnswers` each pump first waits for the answers to the requests made
  // before it (each bounded by the request timeouts), so a scripted run is reproducible.
  HttpGameServices(const std::string& url, const std::string& file,
                   LocalGameServices::ScreenPresenter presenter, std::function<std::string()> cityName,
                   bool waitForAnswers, host::Log* log = nullptr);
  ~HttpGameServices() override;
  HttpGameServices(const HttpGameServices&) = delete;
  HttpGameServices& operator=(const HttpGameServices&) = delete;

  std::string localUserId() override { return localUserId_; }
  void signIn(std::function<void(bool)> done) override;
  bool isSignedIn() const override { return signedIn_; }
  void postScore(const std::string& leaderboardId, int64_t score, std::function<void(bool)> done) override;
  void showLeaderboard(const std::string& leaderboardId) override;
  void loadScores(const std::string& leaderboardId,
                  std::function<void(std::vector<ScoreEntry>)> done) override;
  void pump() override;

  // Posts written down and not yet taken by the server.
  size_t queuedPosts() const { return queue_.size(); }
  // Pumps between two attempts to send the queued posts (about one second at 30 frames a second).
  static constexpr long kResendEveryPumps = 30;

 private:
  struct QueuedPost {
    int64_t seq;
    std::string board;
    int64_t score;
    std::function<void(bool)> done;  // answered once, at the first attempt
  };
  // A job runs on the worker with the worker's HTTP client and gives back the answer that `pump`
  // runs on the game thread. Jobs capture copies of what they need, never the client's members.
  using Job = std::function<std::function<void()>(httplib::Client&)>;

  void submit(Job job);
  void work();
  void sendQueue();
  void finishSend(const std::vector<int>& outcomes);
  void openTables();
  void keepPlayer(const std::string& id, const std::string& token);
  std::vector<ScoreEntry> withLocalId(std::vector<ScoreEntry> entries) const;

  std::string url_;
  LocalGameServices local_;  // the local user's identifier and the file's checks
  LocalGameServices::ScreenPresenter presenter_;
  std::function<std::string()> cityName_;
  bool waitForAnswers_;
  // Game thread only:
  sqlite3* db_ = nullptr;
  std::string localUserId_;
  std::string playerId_, token_;
  bool signedIn_ = false;
  std::deque<QueuedPost> queue_;
  bool sending_ = false;
  long pumps_ = 0, nextSendAt_ = 0;
  AnswerQueue answers_;
  // Shared with the worker, guarded by mutex_:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<std::function<void()>> done_;
  size_t unanswered_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: it starts after everything it reads is built
};

}  // namespace services
