// The game-services client that ships: one player per device, whose identity and best scores live
// in services.db in the data folder. Online it signs in and keeps scores; offline sign-in and
// posting fail and no scores load, as with an unreachable service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/log.h"
#include "services/game_services.h"

struct sqlite3;

namespace services {

class LocalGameServices : public GameServices {
 public:
  // Shows the leaderboard screen with the loaded scores and the local user's identifier.
  using ScreenPresenter = std::function<void(const std::vector<ScoreEntry>&, const std::string& localUserId)>;

  // Opens or creates `file` (":memory:" for none). A file that is not a database, is damaged or
  // holds another schema is moved aside under a timestamped name and started afresh, with one log
  // line naming the reason (in `log`, or else in a log of its own); locks are waited out, and other
  // failures never move anything.
  LocalGameServices(const std::string& file, bool online, ScreenPresenter presenter,
                    host::Log* log = nullptr);
  host::Log& log() const { return *log_; }
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  std::string localUserId() override { return userId_; }
  void signIn(std::function<void(bool)> done) override;
  bool isSignedIn() const override { return signedIn_; }
  void postScore(const std::string& leaderboardId, int64_t score, std::function<void(bool)> done) override;
  void showLeaderboard(const std::string& leaderboardId) override;
  void loadScores(const std::string& leaderboardId,
                  std::function<void(std::vector<ScoreEntry>)> done) override;
  void pump() override { answers_.pump(); }

 private:
  enum class Result { Ok, Busy, NotOurs, Other };
  struct Opened {
    Result result;
    std::string why;
  };
  Opened open();
  void close();
  void moveAsideAndRecreate(const std::string& why);
  void loadOrMakeUser();
  bool storeBest(const std::string& leaderboardId, int64_t score);
  std::vector<ScoreEntry> scores(const std::string& leaderboardId);

  host::Log ownLog_;
  host::Log* log_;
  std::string file_;
  bool online_;
  ScreenPresenter presenter_;
  sqlite3* db_ = nullptr;
  std::string userId_;
  std::string playerName_;
  bool signedIn_ = false;
  AnswerQueue answers_;
};

}  // namespace services
