// The game-services client: its answer queue, the local leaderboard over services.db, unusable
// files, the service settings file, and the leaderboard screen.
#include "services/game_services.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "host/engine.h"
#include "host/log.h"
#include "host/scene_loader.h"
#include "host/sqlite_file.h"
#include "host/store.h"
#include "host/widgets.h"
#include "services/leaderboard_screen.h"
#include "services/local_game_services.h"
#include "services/service_settings.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dirs.h"

namespace {

// The log that the stores of these tests write to.
host::Log& testLog() {
  // The log is made at the first call and shared by the tests of this file, so a test that counts
  // lines has to clear it before the step it watches.
  static host::Log log;
  return log;
}

namespace fs = std::filesystem;
using services::LocalGameServices;
using services::ScoreEntry;

std::string freshDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("tremor-services-" + name + "-" + std::to_string(::getpid()));
  // The process number in the name keeps parallel runs apart. A folder that an earlier process
  // with the same number left behind is emptied first, so each test starts without old files.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return testing_support::removedAtExit(dir).string();
}

void writeFile(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary);
  out << content;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For the tests that never look at the leaderboard; it takes the scores and drops them.
LocalGameServices::ScreenPresenter noScreen() {
  return [](const std::vector<ScoreEntry>&, const std::string&) {};
}

// Signs in and delivers the answer.
void signIn(LocalGameServices& client) {
  // The answer is ignored here; callers that care ask isSignedIn. It takes two pumps because the
  // first one after a request only makes the answer due and the second delivers it.
  client.signIn([](bool) {});
  client.pump();
  client.pump();
}

std::vector<ScoreEntry> load(LocalGameServices& client, const std::string& board) {
  std::vector<ScoreEntry> got;
  // The callback writes to a local variable, so the answer has to be delivered before this
  // function returns; the two pumps see to that. They also deliver answers queued earlier. Without
  // a delivered list the result is empty.
  client.loadScores(board, [&](std::vector<ScoreEntry> e) { got = std::move(e); });
  client.pump();
  client.pump();
  return got;
}

TEST(AnswerQueue, AnAnswerComesWithTheNextPumpNeverTheSameOne) {
  services::AnswerQueue q;
  std::vector<int> got;
  q.push([&] { got.push_back(1); });
  q.pump();
  EXPECT_TRUE(got.empty()) << "queued before this pump, but made in the same frame";
  // The first pump made 1 due and this second one will deliver it, while 2 and 3 become due for
  // the third. The answer 4 is queued while the third pump runs, so the fourth passes it over and
  // the fifth delivers it.
  q.push([&] {
    got.push_back(2);
    q.push([&] { got.push_back(4); });
  });
  q.push([&] { got.push_back(3); });
  q.pump();
  EXPECT_EQ(got, (std::vector<int>{1}));
  q.pump();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  q.pump();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3})) << "queued during a pump, it waits for the second one after";
  q.pump();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AnswerQueue, AnAnswerThatThrowsLeavesTheRestForTheNextPump) {
  services::AnswerQueue q;
  int ran = 0;
  q.push([] { throw std::runtime_error("gone"); });
  q.push([&] { ++ran; });
  // This pump makes both answers due. The next one throws at the first and stops there, with that
  // answer already taken out, so the third pump runs the remaining one and the queue is empty.
  q.pump();
  EXPECT_THROW(q.pump(), std::runtime_error);
  EXPECT_EQ(ran, 0);
  q.pump();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(q.empty());
}

TEST(LocalGameServices, TheUserIsMadeOnceAndEachUsersBestScoreIsKept) {
  const std::string file = freshDir("best") + "/services.db";
  std::string id;
  {
    // The inner scope closes the client and its file, so the second client can know the user and
    // the score only from disk.
    LocalGameServices client(file, true, noScreen(), &testLog());
    id = client.localUserId();
    EXPECT_EQ(id.rfind("local-", 0), 0u) << id;
    signIn(client);
    // Both posts are answered with success although 30 does not beat 50: success means that the
    // score was accepted, not that it became the best.
    for (const int64_t score : {50, 30}) client.postScore("board", score, [](bool ok) { EXPECT_TRUE(ok); });
    client.pump();
    client.pump();
  }
  LocalGameServices again(file, true, noScreen(), &testLog());
  EXPECT_EQ(again.localUserId(), id);
  EXPECT_FALSE(again.isSignedIn()) << "signing in is per run";
  signIn(again);
  auto scores = load(again, "board");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].userId, id);
  EXPECT_EQ(scores[0].score, 50);
  EXPECT_EQ(scores[0].rank, 1);
  // No pump follows, because those inside load deliver this answer too. The new score has to be in
  // place when the list is made.
  again.postScore("board", 80, [](bool) {});
  EXPECT_EQ(load(again, "board")[0].score, 80);
  EXPECT_TRUE(load(again, "other board").empty());
}

TEST(LocalGameServices, ScoresComeInRankOrderAndEqualScoresShareARank) {
  const std::string file = freshDir("ranks") + "/services.db";
  {
    LocalGameServices client(file, true, noScreen(), &testLog());
    signIn(client);
    client.postScore("board", 70, [](bool) {});
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The rows are written straight into the file because a client posts only for its own user.
  // Their values are board, user id, name and score, in the order of the table's columns. The
  // connection is closed before the next client opens the file.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO scores VALUES('board','a','Ann',90),('board','b','Ben',70),"
                         "('board','c','Cy',10)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LocalGameServices client(file, true, noScreen(), &testLog());
  signIn(client);
  const auto scores = load(client, "board");
  ASSERT_EQ(scores.size(), 4u);
  EXPECT_EQ(scores[0].userId, "a");
  EXPECT_EQ(scores[0].rank, 1);
  // The scores 90, 70, 70 and 10 get the ranks 1, 2, 2 and 4: a shared rank uses up the places of
  // all who share it. Which of the two equal users comes first is left open.
  EXPECT_EQ(scores[1].rank, 2);
  EXPECT_EQ(scores[2].rank, 2);
  EXPECT_EQ(scores[3].userId, "c");
  EXPECT_EQ(scores[3].rank, 4);
}

TEST(LocalGameServices, OfflineOrSignedOutNothingGetsThrough) {
  for (const bool online : {false, true}) {
    LocalGameServices client(":memory:", online, noScreen(), &testLog());
    // The starting values are the opposite of what the answers must bring, so an answer that never
    // comes fails the test. Offline, signedIn starts as true and must turn false; online, nobody
    // signs in and it simply stays false.
    bool signedIn = !online, posted = true;
    if (!online) client.signIn([&](bool ok) { signedIn = ok; });
    client.postScore("board", 10, [&](bool ok) { posted = ok; });
    client.pump();
    client.pump();
    EXPECT_FALSE(signedIn) << online;
    EXPECT_FALSE(client.isSignedIn()) << online;
    EXPECT_FALSE(posted) << online;
    EXPECT_TRUE(load(client, "board").empty()) << online;
  }
}

TEST(LocalGameServices, AnUnusableFileIsMovedAsideAndStartedAfresh) {
  for (const std::string kind : {"garbage", "foreign"}) {
    const std::string dir = freshDir("unusable-" + kind);
    const std::string file = dir + "/services.db";
    // Content that is no database at all. The foreign case is a valid SQLite file whose only table
    // is not one of the client's, so it is refused for what it holds and not for being unreadable.
    if (kind == "garbage") writeFile(file, std::string(4096, 'x'));
    if (kind == "empty") writeFile(file, "");
    if (kind == "foreign") {
      sqlite3* db = nullptr;
      sqlite3_open(file.c_str(), &db);
      sqlite3_exec(db, "CREATE TABLE photos(id INTEGER)", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    // Cleared just before the file is opened, so the single line expected below can come only from
    // this start.
    testLog().clear();
    LocalGameServices client(file, true, noScreen(), &testLog());
    ASSERT_EQ(client.log().lines().size(), 1u) << kind;
    EXPECT_NE(client.log().lines()[0].find("was unusable"), std::string::npos) << client.log().lines()[0];
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
      aside += e.path().filename().string().rfind("services.db.unusable-", 0) == 0;
    // Exactly one file carries the new name, so the old content is kept beside the fresh database.
    // The post that follows shows that the new file can be used in the same run.
    EXPECT_EQ(aside, 1) << kind;
    signIn(client);
    bool posted = false;
    client.postScore("board", 5, [&](bool ok) { posted = ok; });
    client.pump();
    client.pump();
    EXPECT_TRUE(posted) << kind;
  }
}

// An empty file is a new database, silently; a lock at the start is waited out and the stored user
// kept; neither moves anything aside.
TEST(LocalGameServices, AnEmptyOrLockedFileKeepsItsPlaceAndItsUser) {
  for (const std::string kind : {"empty", "locked"}) {
    const std::string dir = freshDir("start-" + kind);
    const std::string file = dir + "/services.db";
    std::string stored;
    if (kind == "empty")
      writeFile(file, "");
    else
      stored = LocalGameServices(file, true, noScreen(), &testLog()).localUserId();
    sqlite3* other = nullptr;
    std::thread release;
    if (kind == "locked") {
      ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
      // The exclusive transaction keeps other connections from reading. Its update sets each name
      // to itself, so it writes without changing the stored user.
      ASSERT_EQ(
          sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE user SET name=name",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
      release = std::thread([&] {
        // The lock is held for 1.5 s while this thread is inside the client's constructor, so the
        // constructor has to wait and try again instead of treating the file as damaged.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
      });
    }
    testLog().clear();
    LocalGameServices client(file, true, noScreen(), &testLog());
    // The thread uses local variables by reference and must have ended before they go. Destroying
    // a thread that was not joined would also end the whole program.
    if (release.joinable()) release.join();
    if (kind == "empty")
      EXPECT_TRUE(testLog().lines().empty()) << testLog().lines().front();
    else
      EXPECT_EQ(client.localUserId(), stored);
    if (kind == "locked") {
      ASSERT_EQ(testLog().lines().size(), 1u);
      EXPECT_NE(testLog().lines()[0].find("waiting until it can be read"), std::string::npos)
          << testLog().lines()[0];
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find("unusable"), std::string::npos) << kind;
    // Opening the file once more must give the same user, which shows that the client worked on
    // the file itself and had stored its user there.
    EXPECT_EQ(LocalGameServices(file, true, noScreen(), &testLog()).localUserId(), client.localUserId())
        << kind;
  }
}

TEST(LocalGameServices, TheScreenIsShownWithTheScoresInALaterPump) {
  std::vector<ScoreEntry> shown;
  std::string who;
  // The presenter writes to the two variables above, which are declared before the client and so
  // outlive it.
  LocalGameServices client(
      ":memory:", true,
      [&](const std::vector<ScoreEntry>& e, const std::string& id) {
        shown = e;
        who = id;
      },
      &testLog());
  client.showLeaderboard("board");
  client.pump();
  client.pump();
  EXPECT_TRUE(who.empty()) << "no screen before signing in";
  signIn(client);
  client.postScore("board", 12, [](bool) {});
  // The post and the request for the screen are queued in the same frame and answered in that
  // order. The first pump shows nothing yet, and after the second the screen already has the new
  // score of 12.
  client.showLeaderboard("board");
  client.pump();
  EXPECT_TRUE(who.empty());
  client.pump();
  EXPECT_EQ(who, client.localUserId());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].score, 12);
}

// ---- the settings file ----

// The data folder file by file: name, size and time of the last change.
std::string folderState(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    // The time goes down to nanoseconds, so a rewrite that leaves the size as it was still changes
    // the result.
    files.push_back(e.path().filename().string() + ":" + std::to_string(st.st_size) + ":" +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  // A folder is listed in no fixed order, so without sorting two equal states could differ.
  std::sort(files.begin(), files.end());
  std::string state;
  for (const std::string& f : files) state += f + "\n";
  return state;
}

// The browser build looks at its data folder only when the stores' count of file changes has moved:
// every way the two stores change their files must move it, or the page would not keep that change.
TEST(StoreFileChanges, EveryChangeTheStoresMakeToTheirFilesMovesTheCount) {
  const std::string dir = freshDir("file-changes");
  const std::string settings = dir + "/settings.db", services = dir + "/services.db";
  std::optional<host::SettingsStore> store;
  std::optional<LocalGameServices> client;
  // The steps build on each other: the store or client that one step opens is used by later ones
  // and closed by a step of its own, so their order matters.
  const struct {
    const char* name;
    std::function<void()> change, before = [] {};  // `before` is the test's own, not the stores'
  } steps[] = {
      {"a new settings store", [&] { store.emplace(settings, &testLog()); }},
      {"a write", [&] { EXPECT_TRUE(store->setInt("goldSave", 5)); }},
      {"a transaction",
       [&] {
         // Both values are written while this object lives, and its end at the closing brace
         // belongs to the step, so the change is seen as a whole.
         const host::SettingsStore::Transaction purchase(*store);
         store->setFloat("energySave", 100);
         store->setInt("VcountP", 1);
       }},
      {"the settings store closed", [&] { store.reset(); }},
      {"a damaged store moved aside", [&] { store.emplace(settings, &testLog()); },
       [&] {
         // The side files of SQLite's write-ahead log are removed too, so the store finds nothing
         // but the damaged main file.
         for (const char* suffix : {"-wal", "-shm"}) fs::remove(settings + suffix);
         writeFile(settings, std::string(4096, 'x'));
       }},
      {"a new services file", [&] { client.emplace(services, true, noScreen(), &testLog()); }},
      {"a score",
       [&] {
         signIn(*client);
         client->postScore("board", 40, [](bool ok) { EXPECT_TRUE(ok); });
         client->pump();
       }},
      {"the services file closed", [&] { client.reset(); }},
  };
  for (const auto& step : steps) {
    // The preparation has to run before the folder and the count are noted, or the test's own
    // writes would pass for changes made by the store.
    step.before();
    const std::string before = folderState(dir);
    const unsigned long long count = host::storeFileChanges();
    step.change();
    // A step that leaves the folder as it was would prove nothing about the count, so this is
    // checked first.
    EXPECT_NE(folderState(dir), before) << step.name << ": the step changes no file, so it shows nothing";
    EXPECT_NE(host::storeFileChanges(), count) << step.name;
  }
}

TEST(ServiceSettings, AMissingFileIsCreatedWithPlaceholders) {
  // The subfolder does not exist yet either, so reading the settings has to create the folder
  // along with the file.
  const std::string dir = freshDir("settings-missing") + "/config";
  const services::ServiceSettings s = services::readServiceSettings(dir);
  EXPECT_FALSE(s.leaderboardId.empty());
  EXPECT_FALSE(s.adAppId.empty());
  EXPECT_FALSE(s.adRewardedUnitId.empty());
  const auto written = nlohmann::json::parse(readFile(dir + "/settings.json"));
  EXPECT_EQ(written["leaderboardId"], s.leaderboardId);
  // The second reading finds the file that the first one wrote and must give the same value, so
  // the placeholders are settings that the reader itself accepts.
  EXPECT_EQ(services::readServiceSettings(dir).adRewardedUnitId, s.adRewardedUnitId);
}

TEST(ServiceSettings, AMalformedFileIsReportedWithItsPathAndWhatWasExpected) {
  // The cases go from the outside in: broken JSON, a root that is not an object, a missing key, a
  // value of the wrong type and an empty string. For single values the message names the key by
  // its path, and a missing key is told apart from a wrong one.
  const struct {
    const char* content;
    const char* says;
  } cases[] = {
      {"{\"leaderboardId\": \"x\",", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"adAppId": "a", "adRewardedUnitId": "u"})",
       "/leaderboardId: expected a non-empty string (it is missing)"},
      {R"({"leaderboardId": 5, "adAppId": "a", "adRewardedUnitId": "u"})",
       "/leaderboardId: expected a non-empty string"},
      {R"({"leaderboardId": "b", "adAppId": "", "adRewardedUnitId": "u"})",
       "/adAppId: expected a non-empty string"},
  };
  const std::string dir = freshDir("settings-bad");
  for (const auto& c : cases) {
    writeFile(dir + "/settings.json", c.content);
    try {
      services::readServiceSettings(dir);
      // Reached only when the reader accepts the bad content; the exception would have left the
      // block before.
      ADD_FAILURE() << c.content;
    } catch (const services::ServiceSettingsError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(dir + "/settings.json: "), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(ServiceSettings, AMalformedFileStopsTheGameWhenTheSceneHasLoaded) {
  const std::string dir = freshDir("settings-stop");
  writeFile(dir + "/settings.json", "{oops");
  host::EngineConfig config;
  config.dataDir = dir + "/data";
  // The settings come from a folder of their own, apart from the data folder, so the broken file
  // is the only thing wrong at this start.
  config.options["configDir"] = dir;
  host::Engine engine(config);
  // The one behaviour in this scene is what makes the load read the service settings. Their error
  // has to come out as a SceneError that still carries the original message.
  const auto scene = nlohmann::json::parse(R"({"name": "t", "objects": [
    {"name": "LeaderBoardManager", "components": [{"behaviour": "LeaderBoardManager"}]}]})");
  try {
    engine.startScene(host::loadSceneJson(scene, "t"));
    ADD_FAILURE() << "the scene load should stop";
  } catch (const host::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json: not valid JSON"), std::string::npos) << e.what();
  }
}

// ---- the leaderboard screen ----

TEST(LeaderboardScreen, ListsTheTopRowsAndThePlayerBelowThem) {
  testing_support::GameRun run;
  run.loadJson(R"({"name": "t", "objects": []})");
  std::vector<ScoreEntry> entries;
  for (int i = 0; i < 12; ++i)
    entries.push_back({"u" + std::to_string(i), "P" + std::to_string(i), 1000 - i, i + 1});
  services::showLeaderboardScreen(*run.engine, entries, "u10");
  run.frames(1);
  host::GameObject& card = run.find(std::string("/") + services::kLeaderboardScreenName + "/Card");
  EXPECT_EQ(card.findChild("Row1/Player").get<host::Text>().text, "P0");
  // Row 8 belongs to index 7, so its score is 1000 - 7 = 993.
  EXPECT_EQ(card.findChild("Row8/Score").get<host::Text>().text, "993");
  // Eight rows hold the top scores and the ninth is kept for a player further down. User u10 has
  // rank 11, so the row shows 11 and not its own position, and no tenth row exists.
  EXPECT_EQ(card.findChild("Row9/Rank").get<host::Text>().text, "11");
  EXPECT_EQ(card.findChild("Row9/Player").get<host::Text>().text, "P10 (you)");
  EXPECT_EQ(card.findRelative("Row10"), nullptr);
  // The second call comes while the first screen is still there and has no scores, so it tests
  // both the replacement and the text for an empty list.
  services::showLeaderboardScreen(*run.engine, {}, "u10");
  run.frames(1);
  const auto& roots = run.engine->scene().roots();
  EXPECT_EQ(
      std::count_if(roots.begin(), roots.end(),
                    [](const host::GameObject* o) { return o->name() == services::kLeaderboardScreenName; }),
      1)
      << "showing the screen again replaces it";
  EXPECT_EQ(
      run.find(std::string("/") + services::kLeaderboardScreenName + "/Card/Empty").get<host::Text>().text,
      "No scores yet");
}

}  // namespace

TEST(LeaderboardScreen, SpeaksTheDevicesLanguage) {
  const struct {
    const char *language, *title, *rank, *you, *close;
  } cases[] = {{"en", "Leaderboard", "Rank", "P1 (you)", "Close"},
               {"zh-TW", "排行榜", "排名", "P1（你）", "關閉"}};
  for (const auto& c : cases) {
    testing_support::GameRunOptions options;
    // The language belongs to the options and has to be set before the run is created from them.
    options.language = c.language;
    testing_support::GameRun run(options);
    run.loadJson(R"({"name": "t", "objects": []})");
    // The only entry is the player's own, so the mark for "you" appears in the first row and no
    // extra row is needed. Its brackets are part of the translation: the Chinese text uses
    // full-width ones.
    services::showLeaderboardScreen(*run.engine, {{"u1", "P1", 50, 1}}, "u1");
    run.frames(1);
    host::GameObject& card = run.find(std::string("/") + services::kLeaderboardScreenName + "/Card");
    EXPECT_EQ(card.findChild("Title/Text").get<host::Text>().text, c.title) << c.language;
    EXPECT_EQ(card.findChild("Header/Rank").get<host::Text>().text, c.rank) << c.language;
    EXPECT_EQ(card.findChild("Row1/Player").get<host::Text>().text, c.you) << c.language;
    EXPECT_EQ(card.findChild("Close/Text").get<host::Text>().text, c.close) << c.language;
  }
}
