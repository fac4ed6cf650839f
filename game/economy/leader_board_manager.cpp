/*
 * Tracks the experience total, shows the quake report and talks to the online leaderboard. awake
 * sets the baseline, update redraws the rank and total each frame and then pumps the client, whose
 * answers come back through callbacks wrapped by whileAlive. Closing the report stores the total
 * and reloads the scene, where awake reads it back as the next baseline.
 */
#include "game/economy/leader_board_manager.h"

#include <cstdint>

#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/log.h"
#include "services/service_settings.h"

namespace game {

namespace {
const host::ClassRegistration<LeaderBoardManager> registration("LeaderBoardManager");
constexpr const char* kScoreKey = "scoreSave";
// Ranks count from 1: a rank not found yet (the scene's 0) shows as the report's empty rank does.
constexpr const char* kNoRank = "-";
}  // namespace

void LeaderBoardManager::registerClass(host::ClassBuilder<LeaderBoardManager>& c) {
  c.field("playerScore", &LeaderBoardManager::playerScore)
      .field("oldScore", &LeaderBoardManager::oldScore)
      .field("infoText", &LeaderBoardManager::infoText)
      .field("totalScore", &LeaderBoardManager::totalScore)
      .field("reportMaxDegree", &LeaderBoardManager::reportMaxDegree)
      .field("reportScore", &LeaderBoardManager::reportScore)
      .field("reportTscore", &LeaderBoardManager::reportTscore)
      .field("reportRank", &LeaderBoardManager::reportRank)
      .field("rank", &LeaderBoardManager::rank)
      .field("userid", &LeaderBoardManager::userid);
  c.method("openReportMenu", &LeaderBoardManager::openReportMenu)
      .method("closeReportMenu", &LeaderBoardManager::closeReportMenu)
      .method("reload", &LeaderBoardManager::reload)
      .method("saveScore", &LeaderBoardManager::saveScore)
      .method("Login", &LeaderBoardManager::Login)
      .method("AddScoreToLeaderboard", &LeaderBoardManager::AddScoreToLeaderboard)
      .method("ShowLeaderboard", &LeaderBoardManager::ShowLeaderboard)
      .method("preloadRank", &LeaderBoardManager::preloadRank);
}

services::GameServices& LeaderBoardManager::client() const {
  return services::gameServices(engine());
}

const std::string& LeaderBoardManager::leaderboardId() const {
  return services::serviceSettings(engine()).leaderboardId;
}

// type_identity_t keeps the parameter out of template deduction, so callers name the answer's
// types, as in whileAlive<bool>, and a plain lambda converts to the std::function.
template <class... Args>
std::function<void(Args...)> LeaderBoardManager::whileAlive(
    std::type_identity_t<std::function<void(LeaderBoardManager&, Args...)>> answer) const {
  // Captures an object reference instead of `this` and looks the component up again when the
  // answer arrives, so a late answer never goes through a pointer to a dead behaviour.
  return [self = host::ObjectRef(&gameObject()), answer = std::move(answer)](Args... args) {
    host::GameObject* object = self.get();
    if (!object || object->destroyed()) return;
    LeaderBoardManager* manager = object->tryGet<LeaderBoardManager>();
    if (!manager) return;
    host::runStep(*manager, "game-services answer", [&] { answer(*manager, args...); });
  };
}

std::optional<int> LeaderBoardManager::firstRankOf(const std::vector<services::ScoreEntry>& entries,
                                                   const std::string& userId) {
  // An absent user gives an empty optional rather than 0, so callers can leave the rank they
  // already have untouched.
  for (const services::ScoreEntry& e : entries)
    if (e.userId == userId) return e.rank;
  return std::nullopt;
}

void LeaderBoardManager::awake() {
  if (engine().store->hasKey(kScoreKey)) {
    playerScore = engine().store->getInt(kScoreKey, playerScore);
    // oldScore is the baseline for the report: with 1200 stored and 1350 at the end of the quake,
    // the report shows 150 gained. With nothing stored, both fields keep their scene values.
    oldScore = playerScore;
  }
  userid = client().localUserId();
}

// The texts are written before the client's answers are delivered, so that a posting result shows
// until the next frame.
void LeaderBoardManager::update() {
  infoText->text = rank >= 1 ? host::formatNumber(rank) : kNoRank;
  totalScore->text = host::formatNumber(playerScore);
  client().pump();
}

void LeaderBoardManager::openReportMenu() {
  find("Menu02").get<host::Animator>().setBool("EQreport_open", true);
  reportMaxDegree->text = host::formatNumber(find("/Main Camera").get<UI>().maxEQ);
  reportScore->text = host::formatNumber(playerScore - oldScore);
  reportTscore->text = host::formatNumber(playerScore);
  // The rank line of the report is filled from the leaderboard when the player is signed in.
  if (client().isSignedIn()) {
    // This callback sets only `rank`, which update then shows in infoText; GetUserRank fills the
    // report's own rank line itself. If the user is not in the loaded scores, both stay as they
    // were.
    GetUserRank(userid, [self = host::ObjectRef(&gameObject())](int found) {
      if (host::GameObject* o = self.get()) o->get<LeaderBoardManager>().rank = found;
    });
  }
}

void LeaderBoardManager::closeReportMenu() {
  // The total has to be stored before the reload, because awake takes playerScore from the store
  // and unsaved points would be lost.
  saveScore();
  sendMessage("energy", "saveEnergy");
  find("Menu02").get<host::Animator>().setBool("EQreport_open", false);
  sendMessage("/Main Camera", "clearOldtime");
  invoke("reload", kReloadDelay);
}

void LeaderBoardManager::reload() {
  // Loading the current scene by its own name starts it afresh.
  engine().loadScene(engine().scene().name());
}

void LeaderBoardManager::saveScore() {
  engine().store->setInt(kScoreKey, playerScore);
}

void LeaderBoardManager::Login() {
  // The button follows the result both ways: a failed sign-in also disables a button that was
  // enabled.
  client().signIn(whileAlive<bool>([](LeaderBoardManager& m, bool ok) {
    m.find("Button_leaderB").get<host::Button>().interactable = ok;
  }));
}

void LeaderBoardManager::AddScoreToLeaderboard() {
  // Posts the running total, not the points of the last quake.
  client().postScore(leaderboardId(), static_cast<int64_t>(playerScore),
                     whileAlive<bool>([](LeaderBoardManager& m, bool ok) {
                       m.engine().log.write(ok ? "Score Post OOOOOO" : "Score Post XXXXXX");
                       m.infoText->text = ok ? "AddScore OK" : "AddScore XXXXX";
                     }));
}

void LeaderBoardManager::ShowLeaderboard() {
  // The post is requested before the sign-in check and its answer is not awaited, so the board may
  // open before the new score is confirmed. Without a sign-in, only the post is attempted.
  AddScoreToLeaderboard();
  if (client().isSignedIn()) client().showLeaderboard(leaderboardId());
}

void LeaderBoardManager::preloadRank() {
  GetRank(userid);
}

// Several loads may be outstanding; each answer writes the rank it finds, the last one winning.
void LeaderBoardManager::GetRank(const std::string& userId) {
  // The lambda copies userId because the caller's string may have changed or gone by the time the
  // scores arrive. When no entry matches, the earlier rank stays.
  client().loadScores(leaderboardId(),
                      whileAlive<std::vector<services::ScoreEntry>>(
                          [userId](LeaderBoardManager& m, std::vector<services::ScoreEntry> entries) {
                            if (const auto found = firstRankOf(entries, userId)) m.rank = *found;
                          }));
}

// Unlike GetRank, this leaves `rank` to the callback and writes the report line itself. onRank
// runs first, and only for a user who was found.
void LeaderBoardManager::GetUserRank(const std::string& userId, std::function<void(int)> onRank) {
  client().loadScores(leaderboardId(),
                      whileAlive<std::vector<services::ScoreEntry>>(
                          [userId, onRank](LeaderBoardManager& m, std::vector<services::ScoreEntry> entries) {
                            const auto found = firstRankOf(entries, userId);
                            if (!found) return;
                            onRank(*found);
                            m.reportRank->text = host::formatNumber(*found);
                          }));
}

}  // namespace game
