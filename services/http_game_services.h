// The game-services client of the shared score server (tremor-scores), chosen by `--services URL`.
// The local user keeps the identifier of services.db; the server's player (its identifier and
// token) is made at the first sign-in and kept in services.db beside it. Posts are written to
// services.db before they are sent and removed once the server has taken them (or refused them for
// good), so a post made while the server is away is sent again later, in order, even after a
// restart of the game.
//
// The requests go through this build's transport (services/http_transport.h); the rules here are
// the same for both builds. Answers are delivered on the game thread by `pump`, in a later frame
// than their request.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/game_services.h"
#include "services/http_transport.h"
#include "services/local_game_services.h"

struct sqlite3;

namespace services {

class HttpGameServices : public GameServices {
 public:
  // `url` is http://HOST:PORT or https://HOST:PORT. `cityName` gives the name to show on the board
  // at sign-in. With `waitForAnswers` each pump first waits for the answers to the requests made
  // before it (each bounded by the request time-outs), so a scripted run is reproducible; it has no
  // effect where the transport cannot wait (transportCanWait).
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
  struct Sending;  // one pass over the queue

  void makePlayerAndName(const std::string& name,
                         std::function<void(bool, const std::string&, const std::string&)> then);
  void sendQueue();
  void sendNext(std::shared_ptr<Sending> pass);
  void finishSend(const std::vector<int>& outcomes);
  void loadBoard(const std::string& board, std::function<void(std::vector<ScoreEntry>)> then);
  void openTables();
  void keepPlayer(const std::string& id, const std::string& token);
  std::vector<ScoreEntry> withLocalId(std::vector<ScoreEntry> entries) const;

  std::string url_;
  LocalGameServices local_;  // the local user's identifier and the file's checks
  LocalGameServices::ScreenPresenter presenter_;
  std::function<std::string()> cityName_;
  bool waitForAnswers_;
  sqlite3* db_ = nullptr;
  std::string localUserId_;
  std::string playerId_, token_;
  bool signedIn_ = false;
  std::deque<QueuedPost> queue_;
  bool sending_ = false;
  long pumps_ = 0, nextSendAt_ = 0;
  AnswerQueue answers_;
  // Ended first, by the destructor: the callbacks of its unanswered requests reach into this
  // client, and never run once it is gone.
  std::unique_ptr<HttpTransport> transport_;
};

}  // namespace services
