// The score server end to end: a real tremor-scores process on loopback, over each store.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/server_process.h"

namespace {

using nlohmann::json;
using testserver::RedisServer;
using testserver::ScoresServer;

constexpr const char* kBoard = "tremor.test.experience";
// One address makes every request of these tests: lift the address limit out of the way.
const std::vector<std::string> kRoomy{"--address-rate", "100000", "--address-burst", "100000",
                                      "--player-rate",  "100000", "--player-burst",  "100000"};

// An SQLite file of this test's own, removed before and after.
class TempStore {
 public:
  // The name separates the tests of one run and the process id separates runs side by side, so two
  // tests must not share a name.
  explicit TempStore(const std::string& name)
      : file_(testing::TempDir() + "tremor-scores-" + name + "-" + std::to_string(getpid()) + ".db") {
    // Files left by an earlier run that died under the same process id would bring old players and
    // scores into this one.
    remove();
  }
  // Each test declares its store before the server, so the server object is destroyed first and
  // the files go last.
  ~TempStore() { remove(); }
  std::string address() const { return "sqlite:" + file_; }

 private:
  // SQLite may keep a write-ahead log and a shared-memory file beside the database, and a stale
  // log must not meet a new database. The error code keeps remove() from throwing, which matters
  // because the destructor calls it.
  void remove() const {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_ + suffix, ec);
  }
  std::string file_;
};

struct Player {
  std::string id, token;
};

// Status 0 means that no response came. The body is null when the response had none, and a
// discarded value when it was not JSON.
struct Answer {
  int status = 0;
  json body;
  httplib::Headers headers;
};

// Makes a new client for each request. An empty token sends no Authorization header, and a method
// other than GET, PUT or POST goes out as OPTIONS.
Answer call(const ScoresServer& server, const std::string& method, const std::string& path,
            const std::string& body = "", const std::string& token = "") {
  httplib::Client c = server.client();
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  httplib::Result r = method == "GET"    ? c.Get(path, headers)
                      : method == "PUT"  ? c.Put(path, headers, body, "application/json")
                      : method == "POST" ? c.Post(path, headers, body, "application/json")
                                         : c.Options(path, headers);
  if (!r) return {};
  // Parsing runs with exceptions off, so a malformed body reaches the caller's checks instead of
  // ending the test with a throw.
  return {r->status, r->body.empty() ? json() : json::parse(r->body, nullptr, false), r->headers};
}

// Costs two requests against the address limit and one write against the player's, which
// FloodsGet429WithRetryAfter counts on. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Player makePlayer(const ScoresServer& server, const std::string& name) {
  const Answer made = call(server, "POST", "/v1/players");
  EXPECT_EQ(made.status, 201);
  Player p{made.body.value("id", ""), made.body.value("token", "")};
  EXPECT_EQ(call(server, "PUT", "/v1/players/" + p.id + "/name", json{{"name", name}}.dump(), p.token).status,
            204);
  return p;
}

Answer post(const ScoresServer& server, const Player& p, const json& score) {
  return call(server, "POST", std::string("/v1/leaderboards/") + kBoard + "/scores",
              json{{"score", score}}.dump(), p.token);
}

// "name:rank:score" for each entry, in order.
std::vector<std::string> lines(const Answer& a) {
  // The answer must hold an "entries" array: the body is const here, so indexing cannot add a
  // missing key.
  std::vector<std::string> out;
  for (const json& e : a.body["entries"])
    out.push_back(e["name"].get<std::string>() + ":" + std::to_string(e["rank"].get<int>()) + ":" +
                  std::to_string(e["score"].get<int>()));
  return out;
}

// The text is appended as it stands, so it may carry further path parts and a query, already
// escaped where needed.
std::string board(const std::string& what) {
  return std::string("/v1/leaderboards/") + kBoard + "/" + what;
}

// Three players, the best kept, ties by who reached the score first; every read in every span.
void playOneDay(const ScoresServer& server) {
  const Player kobe = makePlayer(server, "Kobe"), lima = makePlayer(server, "Lima"),
               oslo = makePlayer(server, "Oslo");
  // Oslo ties Kobe at 50 but got there later, so it ranks 3 behind Lima's 80. Kobe's 30 and Oslo's
  // 40 leave their bests at 50, and Kobe's later, lower post does not cost it the place ahead of
  // Oslo.
  const struct {
    const Player& who;
    int score, best, rank;
  } posts[] = {{kobe, 50, 50, 1}, {lima, 80, 80, 1}, {oslo, 50, 50, 3}, {kobe, 30, 50, 2}, {oslo, 40, 50, 3}};
  for (const auto& p : posts) {
    const Answer a = post(server, p.who, p.score);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.body["best"], p.best);
    EXPECT_EQ(a.body["rank"], p.rank);
  }
  const std::vector<std::string> all{"Lima:1:80", "Kobe:2:50", "Oslo:3:50"};
  // All five posts were made moments ago, so the day and the week hold the same three bests as all
  // time.
  for (const std::string span : {"all", "day", "week"}) {
    SCOPED_TRACE(span);
    EXPECT_EQ(lines(call(server, "GET", board("top?span=" + span))), all);
    EXPECT_EQ(lines(call(server, "GET", board("top?limit=2&span=" + span))),
              std::vector<std::string>(all.begin(), all.begin() + 2));
    EXPECT_EQ(lines(call(server, "GET", board("around/" + kobe.id + "?limit=3&span=" + span))), all);
    // Oslo is last, so a window of two cannot reach below it and takes ranks 2 and 3 instead.
    EXPECT_EQ(lines(call(server, "GET", board("around/" + oslo.id + "?limit=2&span=" + span))),
              std::vector<std::string>(all.begin() + 1, all.end()));
    EXPECT_EQ(lines(call(server, "GET", board("around/" + lima.id + "?limit=1&span=" + span))),
              std::vector<std::string>{"Lima:1:80"});
    const Answer rank = call(server, "GET", board("rank/" + oslo.id + "?span=" + span));
    EXPECT_EQ(rank.status, 200);
    // The whole body is compared, so a field added to the rank answer fails here.
    EXPECT_EQ(rank.body, (json{{"rank", 3}, {"score", 50}}));
  }
  // Having a name does not put a player on the board: without a score, both reads answer 404.
  const Player idle = makePlayer(server, "Idle");
  EXPECT_EQ(call(server, "GET", board("rank/" + idle.id)).status, 404);
  EXPECT_EQ(call(server, "GET", board("around/" + idle.id)).status, 404);
}

// Eight days on, the day and the week start empty and fill again; all time keeps its bests.
void playEightDaysOn(const ScoresServer& later) {
  // A span without posts gives an empty list, unlike the 404 for a single player without a score.
  for (const std::string span : {"day", "week"})
    EXPECT_EQ(call(later, "GET", board("top?span=" + span)).body, (json{{"entries", json::array()}})) << span;
  const Player rome = makePlayer(later, "Rome");
  // The rank in a post's answer is the all-time one: Rome's 60 comes second to Lima's 80, though
  // it leads the new day and week.
  EXPECT_EQ(post(later, rome, 60).body, (json{{"best", 60}, {"rank", 2}}));
  EXPECT_EQ(lines(call(later, "GET", board("top?span=day"))), std::vector<std::string>{"Rome:1:60"});
  EXPECT_EQ(lines(call(later, "GET", board("top?span=week"))), std::vector<std::string>{"Rome:1:60"});
  // Without a span in the query, the board read is the all-time one.
  EXPECT_EQ(lines(call(later, "GET", board("top"))),
            (std::vector<std::string>{"Lima:1:80", "Rome:2:60", "Kobe:3:50", "Oslo:4:50"}));
}

// The offset is in seconds, 8 * 86400 = 691200. Eight days is more than a week, so the week has
// changed whatever weekday the test runs on. The flags are taken by value, which leaves kRoomy as
// it was.
const std::vector<std::string> eightDaysOn(std::vector<std::string> flags) {
  flags.insert(flags.end(), {"--clock-offset", std::to_string(8 * 86400)});
  return flags;
}

TEST(ScoresApi, SqliteKeepsBestsAndRanksInEverySpan) {
  const TempStore store("api");
  {
    // The inner block ends this server before the next one opens the same file, so what the later
    // server knows comes from the store.
    ScoresServer server(store.address(), kRoomy);
    playOneDay(server);
  }
  ScoresServer later(store.address(), eightDaysOn(kRoomy));
  playEightDaysOn(later);
}

TEST(ScoresApi, RedisKeepsBestsAndRanksInEverySpan) {
  // Redis outlives both servers and carries the scores from one to the other.
  RedisServer redis;
  {
    ScoresServer server(redis.store(), kRoomy);
    playOneDay(server);
  }
  ScoresServer later(redis.store(), eightDaysOn(kRoomy));
  playEightDaysOn(later);
}

TEST(ScoresApi, TwoServersOnOneRedisAgreeOnRanks) {
  RedisServer redis;
  ScoresServer one(redis.store(), kRoomy), two(redis.store(), kRoomy);
  std::vector<Player> players;
  for (int i = 0; i < 12; ++i) {
    // Odd players go through one server and even players through the other, so each must rank
    // scores that it did not receive itself.
    const ScoresServer& via = i % 2 ? one : two;
    players.push_back(makePlayer(via, "City " + std::to_string(i)));
    // Scores 0, 10, 20, 20, 30, 40, 40, ...: every third equals the one before, reached later.
    const int score = (i - i / 3) * 10;
    ASSERT_EQ(post(via, players.back(), score).status, 200);
  }
  EXPECT_EQ(call(one, "GET", board("top?limit=100")).body, call(two, "GET", board("top?limit=100")).body);
  for (size_t i = 0; i < players.size(); ++i) {
    const Answer a = call(one, "GET", board("rank/" + players[i].id)),
                 b = call(two, "GET", board("rank/" + players[i].id));
    EXPECT_EQ(a.body, b.body) << i;
  }
  const json top = call(one, "GET", board("top?limit=100")).body["entries"];
  ASSERT_EQ(top.size(), players.size());
  for (size_t r = 1; r < top.size(); ++r) {
    EXPECT_GE(top[r - 1]["score"], top[r]["score"]);
    // Tied players get ranks of their own rather than sharing one: the entry at index 3 has rank 4
    // even if its score equals the one above.
    EXPECT_EQ(top[r]["rank"], r + 1);
  }
  // Of two players on one score, the one who got there first ranks ahead.
  const auto at = [&](size_t i) {
    return call(two, "GET", board("rank/" + players[i].id)).body["rank"].get<int>();
  };
  // Players 2 and 3 both have 20, and 5 and 6 both have 40. The first pair arrives through two and
  // then one, the second through one and then two, so the order of arrival must hold across
  // servers in both directions.
  EXPECT_EQ(at(3), at(2) + 1);
  EXPECT_EQ(at(6), at(5) + 1);
}

TEST(ScoresApi, BadInputGetsJsonErrors) {
  const TempStore store("errors");
  ScoresServer server(store.address(), kRoomy);
  const Player kobe = makePlayer(server, "Kobe"), lima = makePlayer(server, "Lima");
  // This best of 100 is the base for the rise cases: 401 is a rise of 301 and is refused, while
  // 400, a rise of 300, is accepted at the end.
  ASSERT_EQ(post(server, kobe, 100).status, 200);
  const std::string scores = board("scores");
  const std::string name = "/v1/players/" + kobe.id + "/name";
  // Changes the last character alone, to 1 if it was 0 and to 0 otherwise. The token keeps its
  // length and shape, so it is refused for its secret and not for its form.
  const std::string other =
      kobe.token.substr(0, kobe.token.size() - 1) + (kobe.token.back() == '0' ? "1" : "0");
  const struct {
    const char* what;
    std::string method, path, body, token;
    int status;
  } cases[] = {
      {"no token", "POST", scores, R"({"score": 5})", "", 401},
      {"a wrong secret", "POST", scores, R"({"score": 5})", other, 401},
      {"a token of no shape", "POST", scores, R"({"score": 5})", "abc", 401},
      {"another player's token", "PUT", name, R"({"name": "Lima"})", lima.token, 401},
      {"not JSON", "POST", scores, "{score: 5", kobe.token, 400},
      {"not an object", "POST", scores, "[5]", kobe.token, 400},
      {"no score", "POST", scores, "{}", kobe.token, 400},
      {"a score in text", "POST", scores, R"({"score": "5"})", kobe.token, 400},
      {"a fractional score", "POST", scores, R"({"score": 5.5})", kobe.token, 400},
      {"a true score", "POST", scores, R"({"score": true})", kobe.token, 400},
      {"a negative score", "POST", scores, R"({"score": -1})", kobe.token, 400},
      {"a score past an int", "POST", scores, R"({"score": 2147483648})", kobe.token, 400},
      {"a score past 64 bits", "POST", scores, R"({"score": 99999999999999999999})", kobe.token, 400},
      {"a rise past one quake", "POST", scores, R"({"score": 401})", kobe.token, 422},
      {"a body over 4 KiB", "POST", scores, R"({"score": 5, "pad": ")" + std::string(4100, 'x') + "\"}",
       kobe.token, 413},
      {"a name of 25 letters", "PUT", name, R"({"name": ")" + std::string(25, 'a') + "\"}", kobe.token, 400},
      {"an empty name", "PUT", name, R"({"name": ""})", kobe.token, 400},
      {"a name with a newline", "PUT", name, R"({"name": "a\nb"})", kobe.token, 400},
      {"a name with a C1 control", "PUT", name, R"({"name": "a\u0085b"})", kobe.token, 400},
      {"a number for a name", "PUT", name, R"({"name": 5})", kobe.token, 400},
      {"limit 0", "GET", board("top?limit=0"), "", "", 400},
      {"limit 101", "GET", board("top?limit=101"), "", "", 400},
      {"limit in letters", "GET", board("top?limit=ten"), "", "", 400},
      {"an unknown span", "GET", board("top?span=year"), "", "", 400},
      {"an unknown route", "GET", "/v1/nothing", "", "", 404},
      {"a board of bad letters", "GET", "/v1/leaderboards/a%20b/top", "", "", 404},
      {"an unknown player's rank", "GET", board("rank/0123456789abcdef"), "", "", 404},
  };
  for (const auto& c : cases) {
    const Answer a = call(server, c.method, c.path, c.body, c.token);
    EXPECT_EQ(a.status, c.status) << c.what;
    // The object test comes first because indexing a const value that is not an object throws.
    EXPECT_TRUE(a.body.is_object() && a.body["error"].is_string()) << c.what << ": " << a.body;
  }
  // The rejected posts changed nothing; a rise of one quake's worth is allowed, and names up to 24
  // characters in any script are kept.
  EXPECT_EQ(call(server, "GET", board("rank/" + kobe.id)).body, (json{{"rank", 1}, {"score", 100}}));
  EXPECT_EQ(post(server, kobe, 400).status, 200);
  // Eight times three characters is 24, but 72 bytes in UTF-8, so a limit that counted bytes would
  // refuse this name.
  const std::string taipei = "臺北市臺北市臺北市臺北市臺北市臺北市臺北市臺北市";
  EXPECT_EQ(call(server, "PUT", name, json{{"name", taipei}}.dump(), kobe.token).status, 204);
  EXPECT_EQ(call(server, "GET", board("top?limit=1")).body["entries"][0]["name"], taipei);
}

TEST(ScoresApi, FloodsGet429WithRetryAfter) {
  const TempStore store("flood");
  // The two limits are set so that the player's runs out first. Creating and naming Kobe takes two
  // of the address's eight requests and one of the player's three writes. Six posts then use up
  // the address's burst, but two of them are all the player has left.
  ScoresServer server(store.address(), {"--address-rate", "2", "--address-burst", "8", "--player-rate", "60",
                                        "--player-burst", "3"});
  const Player kobe = makePlayer(server, "Kobe");  // two requests of the address's eight
  int accepted = 0;
  // Keeps the last refused answer. If none is refused, its status stays 0 and the check for 429
  // fails.
  Answer limited;
  for (int i = 0; i < 6; ++i) {
    const Answer a = post(server, kobe, 10 + i);
    if (a.status == 200)
      ++accepted;
    else
      limited = a;
  }
  // The player's burst of three writes is spent first (the name was one of them).
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(limited.status, 429);
  EXPECT_TRUE(limited.body["error"].is_string());
  int addressLimited = 0;
  for (int i = 0; i < 10; ++i) {
    const Answer a = call(server, "GET", board("top"));
    if (a.status == 429) {
      ++addressLimited;
      EXPECT_TRUE(a.body["error"].is_string());
      const auto retry = a.headers.find("Retry-After");
      ASSERT_NE(retry, a.headers.end());
      EXPECT_GE(std::stoi(retry->second), 1);
    }
  }
  // The address's burst is spent by now, refused posts included, so nearly all ten reads must be
  // turned away. Two may pass, for what the limit refills while the loop runs.
  EXPECT_GE(addressLimited, 8);
}

TEST(ScoresApi, BrowsersMayCallIt) {
  const TempStore store("cors");
  ScoresServer server(store.address(), kRoomy);
  // Browsers send the preflight without the player's token, so it has to succeed without one.
  const Answer preflight = call(server, "OPTIONS", board("scores"));
  EXPECT_EQ(preflight.status, 204);
  // Errors need the header as well: without it a browser hides the response from the page, which
  // could then not show the reason.
  for (const Answer& a : {preflight, call(server, "GET", board("top")), call(server, "GET", "/v1/nothing")}) {
    EXPECT_EQ(a.headers.find("Access-Control-Allow-Origin")->second, "*");
  }
  // A browser sends a cross-origin Authorization header only if the preflight's answer names it; a
  // wildcard does not cover it.
  EXPECT_NE(preflight.headers.find("Access-Control-Allow-Headers")->second.find("Authorization"),
            std::string::npos);
}

// A score the server has acknowledged is on disk: SIGKILL right after the last answer loses none.
TEST(ScoresApi, SqliteKeepsEveryAcknowledgedPostThroughSigkill) {
  const TempStore store("kill");
  std::vector<Player> players;
  {
    ScoresServer server(store.address(), kRoomy);
    // One connection is kept open for the two thousand requests, where call() would open a new one
    // each time.
    httplib::Client c = server.client();
    c.set_keep_alive(true);
    // Player i posts the score i once, so all scores differ. These first posts must be accepted up
    // to 999, although a rise of 301 over an earlier best is refused in BadInputGetsJsonErrors.
    for (int i = 0; i < 1000; ++i) {
      const httplib::Result made = c.Post("/v1/players", "", "application/json");
      ASSERT_TRUE(made && made->status == 201);
      const json body = json::parse(made->body);
      players.push_back({body["id"], body["token"]});
      const httplib::Result posted =
          c.Post(board("scores"), {{"Authorization", "Bearer " + players.back().token}},
                 json{{"score", i}}.dump(), "application/json");
      ASSERT_TRUE(posted && posted->status == 200) << i;
    }
    // SIGKILL cannot be caught, so no shutdown code gets to write anything. What the next server
    // finds was already handed to the operating system when the process died.
    server.stop(SIGKILL);
  }
  ScoresServer again(store.address(), kRoomy);
  httplib::Client c = again.client();
  c.set_keep_alive(true);
  int found = 0;
  for (int i = 0; i < 1000; ++i) {
    const httplib::Result r = c.Get(board("rank/" + players[static_cast<size_t>(i)].id));
    // Player i has 999 - i players above, hence rank 1000 - i: 999 is first and 0 is last, still
    // on the board. Counting the matches reports a loss as one number instead of up to a thousand
    // failures.
    if (r && r->status == 200 && json::parse(r->body) == json{{"rank", 1000 - i}, {"score", i}}) ++found;
  }
  EXPECT_EQ(found, 1000);
}

// The same with posts that arrive together and are committed in groups: SIGKILL while they are
// still coming; every player's last acknowledged score is on disk after the restart.
TEST(ScoresApi, SqliteKeepsGroupCommittedPostsThroughSigkill) {
  const TempStore store("kill-group");
  constexpr int kClients = 16;
  std::vector<Player> players;
  // -1 stands for no acknowledged post. Each thread writes its own element alone and the main
  // thread reads them after the joins, so no lock is needed.
  std::vector<int> acknowledged(kClients, -1);
  {
    ScoresServer server(store.address(), kRoomy);
    for (int i = 0; i < kClients; ++i) players.push_back(makePlayer(server, "P" + std::to_string(i)));
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&, i] {
        httplib::Client c = server.client();
        c.set_keep_alive(true);
        const httplib::Headers auth{{"Authorization", "Bearer " + players[static_cast<size_t>(i)].token}};
        // Each post beats the one before by one, so it changes the stored best and the final score
        // tells which post got through last. The kill, not this bound, is meant to end the loop.
        for (int score = 0; score < 100000; ++score) {
          const httplib::Result r =
              c.Post(board("scores"), auth, json{{"score", score}}.dump(), "application/json");
          // Once the server is gone the request fails and the thread returns, which lets the join
          // below finish.
          if (!r || r->status != 200) return;
          acknowledged[static_cast<size_t>(i)] = score;
          ++answered;
        }
      });
    }
    // The deadline turns a server that stops answering into a failed count rather than a test that
    // hangs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < 2000 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The kill comes before the joins because the clients post until their requests fail.
    server.stop(SIGKILL);
    for (std::thread& t : clients) t.join();
    // Checked after the joins: ASSERT returns from the test, and destroying a thread that is still
    // joinable would end the whole process.
    ASSERT_GE(answered, 2000);
  }
  ScoresServer again(store.address(), kRoomy);
  for (int i = 0; i < kClients; ++i) {
    const int last = acknowledged[static_cast<size_t>(i)];
    const Answer r = call(again, "GET", board("rank/" + players[static_cast<size_t>(i)].id));
    // A post in flight at the kill may have been stored without its answer arriving.
    if (r.status == 404) {
      // A player may be absent from the board only if none of its posts was acknowledged.
      EXPECT_EQ(last, -1) << i;
      continue;
    }
    ASSERT_EQ(r.status, 200) << i;
    EXPECT_GE(r.body["score"].get<int>(), last) << i;
    // A client waits for each answer before its next post, so at most one is in flight. With 41 as
    // the last acknowledged score, the store may hold 41 or 42, but not 43.
    EXPECT_LE(r.body["score"].get<int>(), last + 1) << i;
  }
}

}  // namespace

namespace {

// TLS on loopback with a certificate the test makes for 127.0.0.1.
TEST(ScoresApi, ServesOverTls) {
  const std::string dir = testing::TempDir() + "tremor-scores-tls-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
  // The certificate signs itself and lists the address as a subject alternative name, because the
  // client below checks the certificate against the IP address it connects to.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  // The test needs the openssl command on the path and fails, rather than being skipped, when it
  // cannot make the certificate.
  ASSERT_EQ(std::system(make.c_str()), 0);
  {
    const TempStore store("tls");
    // The address and player limits stay at their defaults here, since the test makes just a few
    // requests.
    ScoresServer server(store.address(), {"--tls-cert", cert, "--tls-key", key});
    httplib::SSLClient tls("127.0.0.1", server.port);
    // Being self-signed, the certificate serves as its own authority. Verification can then stay
    // on, so the handshake proves that the server presents this very certificate.
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    tls.set_connection_timeout(2);
    tls.set_read_timeout(10);
    const httplib::Result made = tls.Post("/v1/players", "", "application/json");
    ASSERT_TRUE(made) << httplib::to_string(made.error());
    EXPECT_EQ(made->status, 201);
    EXPECT_TRUE(json::parse(made->body)["token"].is_string());
    // Plain HTTP on the TLS port gets no answer.
    httplib::Client plain = server.client();
    // An empty result means that no HTTP response came at all; an error status would count as an
    // answer and fail this check.
    EXPECT_FALSE(plain.Get(board("top")));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
