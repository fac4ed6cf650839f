// The experience total and the online leaderboard, on "/LeaderBoardManager": the quake report, the
// stored total, and every call to the game-services client.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "game/economy/amounts.h"
#include "host/registry.h"
#include "host/widgets.h"
#include "services/game_services.h"

namespace game {

// Adds experience to a total, saturating at the int range so that a stored total at the edge never wraps.
inline void addExperience(int& playerScore, int points) {
  playerScore = plus(playerScore, points);
}

class LeaderBoardManager : public host::Behaviour {
 public:
  int playerScore = 0;
  int oldScore = 0;
  host::CompRef<host::Text> infoText;
  host::CompRef<host::Text> totalScore;
  host::CompRef<host::Text> reportMaxDegree;
  host::CompRef<host::Text> reportScore;
  host::CompRef<host::Text> reportTscore;
  host::CompRef<host::Text> reportRank;
  int rank = 0;
  std::string userid;

  static constexpr float kReloadDelay = 0.5f;

  void awake() override;
  void update() override;

  void openReportMenu();
  void closeReportMenu();
  void reload();
  void saveScore();
  void Login();
  void AddScoreToLeaderboard();
  void ShowLeaderboard();
  void preloadRank();
  void GetRank(const std::string& userId);
  void GetUserRank(const std::string& userId, std::function<void(int)> onRank);

  // The rank of the first entry, in list order, whose user identifier is `userId`.
  static std::optional<int> firstRankOf(const std::vector<services::ScoreEntry>& entries,
                                        const std::string& userId);

  static void registerClass(host::ClassBuilder<LeaderBoardManager>& c);

 private:
  services::GameServices& client() const;
  const std::string& leaderboardId() const;
  // Wraps an answer of the client so that it runs only while this behaviour's object lives (an
  // answer that arrives after a reload does nothing), under the usual failure rule.
  template <class... Args>
  std::function<void(Args...)> whileAlive(
      std::type_identity_t<std::function<void(LeaderBoardManager&, Args...)>> answer) const;
};

}  // namespace game
