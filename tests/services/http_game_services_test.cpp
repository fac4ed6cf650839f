// The game's client of the score server against a real tremor-scores on loopback.
#include "services/http_game_services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runner.h"
#include "host/store.h"
#include "tests/server/server_process.h"
#include "tests/support/game_run.h"

namespace {

using nlohmann::json;
using services::HttpGameServices;
using services::ScoreEntry;
using testserver::ScoresServer;

constexpr const char* kBoard = "tremor.local.experience";  // the board of config/settings.json

struct Client {
  explicit Client(const ScoresServer& server, const std::string& dir)
      : http(
            "http://127.0.0.1:" + std::to_string(server.port), dir + "/services.db",
            [this](const std::vector<ScoreEntry>& entries, const std::string&) { shown = entries; },
            [] { return std::string("Kaohsiung"); }, true) {}
  // Pumps until `answered` turns true, at most `pumps` times.
  bool pumpUntil(const bool& answered, int pumps = 10) {
    for (int i = 0; i < pumps && !answered; ++i) http.pump();
    return answered;
  }
  bool signIn() {
    bool answered = false, ok = false;
    http.signIn([&](bool r) { answered = true, ok = r; });
    return pumpUntil(answered) && ok;
  }
  std::optional<bool> post(int64_t score) {
    bool answered = false, ok = false;
    http.postScore(kBoard, score, [&](bool r) { answered = true, ok = r; });
    return pumpUntil(answered) ? std::optional<bool>(ok) : std::nullopt;
  }
  std::vector<ScoreEntry> load() {
    bool answered = false;
    std::vector<ScoreEntry> entries;
    http.loadScores(kBoard, [&](std::vector<ScoreEntry> e) { answered = true, entries = std::move(e); });
    pumpUntil(answered);
    return entries;
  }
  std::vector<ScoreEntry> shown;
  HttpGameServices http;
};

json top(const ScoresServer& server) {
  httplib::Client c = server.client();
  const httplib::Result r = c.Get(std::string("/v1/leaderboards/") + kBoard + "/top?limit=100");
  return r ? json::parse(r->body)["entries"] : json();
}

const std::vector<std::string> kRoomy{"--address-rate", "100000", "--address-burst", "100000"};

TEST(ScoreServerClient, SignsInPostsLoadsAndKeepsItsPlayer) {
  const std::string dir = testing_support::freshDataDir("http-client");
  ScoresServer server("sqlite:" + dir + "/scores.db", kRoomy);
  std::string localId;
  {
    Client c(server, dir);
    localId = c.http.localUserId();
    EXPECT_FALSE(c.post(5).value_or(true)) << "no player before the first sign-in";
    ASSERT_TRUE(c.signIn());
    EXPECT_TRUE(c.http.isSignedIn());
    EXPECT_EQ(c.post(155), std::optional<bool>(true));
    const std::vector<ScoreEntry> entries = c.load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].userId, localId) << "the game sees its own identifier";
    EXPECT_EQ(entries[0].playerName, "Kaohsiung");
    EXPECT_EQ(entries[0].rank, 1);
    EXPECT_EQ(entries[0].score, 155);
    c.http.showLeaderboard(kBoard);
    for (int i = 0; i < 5 && c.shown.empty(); ++i) c.http.pump();
    ASSERT_EQ(c.shown.size(), 1u);
  }
  // The next run of the game is the same player.
  Client again(server, dir);
  EXPECT_EQ(again.http.localUserId(), localId);
  ASSERT_TRUE(again.signIn());
  EXPECT_EQ(again.post(200), std::optional<bool>(true));
  const json board = top(server);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0]["score"], 200);
}

// The leaderboard button posts the total and opens the board in one step: the board shown holds the
// post, as the requests go out in the order they were made.
TEST(ScoreServerClient, ABoardAskedForWithAPostHoldsIt) {
  const std::string dir = testing_support::freshDataDir("http-post-show");
  ScoresServer server("sqlite:" + dir + "/scores.db", kRoomy);
  Client c(server, dir);
  ASSERT_TRUE(c.signIn());
  bool posted = false;
  c.http.postScore(kBoard, 77, [&](bool ok) { posted = ok; });
  c.http.showLeaderboard(kBoard);
  for (int i = 0; i < 10 && c.shown.empty(); ++i) c.http.pump();
  ASSERT_EQ(c.shown.size(), 1u);
  EXPECT_EQ(c.shown[0].score, 77);
  EXPECT_EQ(c.shown[0].userId, c.http.localUserId());
  EXPECT_TRUE(posted);
}

// The server goes away and comes back: the posts made meanwhile are kept, across a restart of the
// game too, and arrive in order. Each rises by 10 over the one before, and the server allows only
// 10 at a time, so only posts sent in order all arrive.
TEST(ScoreServerClient, PostsMadeWhileTheServerIsAwayArriveInOrder) {
  const std::string dir = testing_support::freshDataDir("http-queue");
  std::vector<std::string> flags = kRoomy;
  flags.insert(flags.end(), {"--gain-per-quake", "10", "--min-quake-seconds", "100000"});
  auto server = std::make_unique<ScoresServer>("sqlite:" + dir + "/scores.db", flags);
  const int port = server->port;
  {
    Client c(*server, dir);
    ASSERT_TRUE(c.signIn());
    ASSERT_EQ(c.post(5), std::optional<bool>(true));
    server->stop(SIGKILL);
    for (const int score : {15, 25}) EXPECT_EQ(c.post(score), std::optional<bool>(false)) << score;
    EXPECT_EQ(c.http.queuedPosts(), 2u);
  }
  Client c(*server, dir);
  EXPECT_EQ(c.http.queuedPosts(), 2u) << "the queue outlives the game";
  EXPECT_EQ(c.post(35), std::optional<bool>(false));
  std::vector<std::string> samePort = flags;
  samePort.insert(samePort.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
  server = std::make_unique<ScoresServer>("sqlite:" + dir + "/scores.db", samePort);
  ASSERT_EQ(server->port, port);
  for (int i = 0; i < 3 * HttpGameServices::kResendEveryPumps && c.http.queuedPosts() > 0; ++i) c.http.pump();
  EXPECT_EQ(c.http.queuedPosts(), 0u);
  const json board = top(*server);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0]["score"], 35);
}

// The headless runner with --services URL: the scene signs in, the total is posted, and the report
// shows the world rank.
TEST(ScoreServerClient, HeadlessRunShowsTheWorldRankInTheReport) {
  const std::string dir = testing_support::freshDataDir("http-runner");
  ScoresServer server("sqlite:" + dir + "/scores.db", kRoomy);
  {
    httplib::Client c = server.client();
    for (int score : {900, 700, 100}) {
      const json made = json::parse(c.Post("/v1/players", "", "application/json")->body);
      c.Post(std::string("/v1/leaderboards/") + kBoard + "/scores",
             {{"Authorization", "Bearer " + made["token"].get<std::string>()}}, json{{"score", score}}.dump(),
             "application/json");
    }
  }
  host::SettingsStore(dir + "/settings.db").setInt("scoreSave", 420);
  std::ofstream(dir + "/in.txt") << "60 send /LeaderBoardManager AddScoreToLeaderboard\n"
                                    "90 send /LeaderBoardManager openReportMenu\n";
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port);
  const std::string rank = "/Canvas-top/Menu02/EQ report/Text_rank:text";
  std::stringstream out, err;
  ASSERT_EQ(app::runMain(
                {"--headless", "--scene", "scene-main", "--data", dir, "--input", dir + "/in.txt", "--frames",
                 "120", "--services", url, "--watch", rank, "--watch", "Button_leaderB:interactable"},
                out, err),
            0)
      << err.str();
  const json report = json::parse(out.str());
  EXPECT_EQ(report["watch"][rank], "3") << out.str();
  EXPECT_EQ(report["watch"]["Button_leaderB:interactable"], true);
  const auto& log = report["log"];
  EXPECT_NE(std::find(log.begin(), log.end(), "Score Post OOOOOO"), log.end()) << log;
  EXPECT_EQ(top(server)[2]["score"], 420);
}

}  // namespace
