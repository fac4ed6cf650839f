#include "services/http_game_services.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "host/log.h"
#include "host/sqlite_file.h"
#include "services/leaderboard_screen.h"

namespace services {

using host::Statement;
using nlohmann::json;

namespace {

constexpr int kTopRows = static_cast<int>(kLeaderboardRows);
constexpr int kAroundRows = 5;
constexpr size_t kMaxNameChars = 24;

enum Outcome { kSent, kRefused, kNotSent };

// The name the board shows: the city's, without control characters and cut to 24 characters, or
// the local player's when the city has none.
std::string boardName(const std::string& city, const std::string& fallback) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < city.size() && chars < kMaxNameChars;) {
    const auto c = static_cast<unsigned char>(city[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > city.size()) {
      ++i;
      continue;
    }
    const std::string piece = city.substr(i, n);
    i += n;
    const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(piece[1]) < 0xA0);
    if (control) continue;
    out += piece;
    ++chars;
  }
  return out.empty() ? fallback : out;
}

std::vector<ScoreEntry> entriesOf(const httplib::Result& r) {
  std::vector<ScoreEntry> out;
  if (!r || r->status != 200) return out;
  const json body = json::parse(r->body, nullptr, false);
  if (!body.is_object() || !body.contains("entries") || !body["entries"].is_array()) return out;
  for (const json& e : body["entries"]) {
    if (!e.is_object()) continue;
    out.push_back({e.value("id", ""), e.value("name", ""), e.value("score", int64_t{0}),
                   static_cast<int>(e.value("rank", int64_t{0}))});
  }
  return out;
}

httplib::Headers bearer(const std::string& token) {
  return {{"Authorization", "Bearer " + token}};
}

// The top rows and the rows around the player, merged in rank order.
std::vector<ScoreEntry> loadBoard(httplib::Client& http, const std::string& board,
                                  const std::string& playerId) {
  std::vector<ScoreEntry> entries =
      entriesOf(http.Get("/v1/leaderboards/" + board + "/top?limit=" + std::to_string(kTopRows)));
  for (ScoreEntry& e : entriesOf(http.Get("/v1/leaderboards/" + board + "/around/" + playerId +
                                          "?limit=" + std::to_string(kAroundRows)))) {
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const ScoreEntry& k) { return k.userId == e.userId; });
    if (!known) entries.push_back(std::move(e));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.rank < b.rank; });
  return entries;
}

}  // namespace

HttpGameServices::HttpGameServices(const std::string& url, const std::string& file,
                                   LocalGameServices::ScreenPresenter presenter,
                                   std::function<std::string()> cityName, bool waitForAnswers, host::Log* log)
    : url_(url),
      local_(file, true, presenter, log),
      presenter_(std::move(presenter)),
      cityName_(std::move(cityName)),
      waitForAnswers_(waitForAnswers) {
  localUserId_ = local_.localUserId();
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    local_.log().write("game services: cannot open " + file +
                       " for the score server; nothing is kept this run");
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  openTables();
  worker_ = std::thread([this] { work(); });
}

HttpGameServices::~HttpGameServices() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  if (db_) sqlite3_close_v2(db_);
}

void HttpGameServices::openTables() {
  if (!db_) return;
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_exec(
      db_,
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS server_player(url TEXT PRIMARY KEY, id TEXT NOT NULL, token TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS server_posts(seq INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL,"
      " board TEXT NOT NULL, score INTEGER NOT NULL);",
      nullptr, nullptr, nullptr);
  Statement player(db_, "SELECT id, token FROM server_player WHERE url = ?1");
  if (player) {
    player.bind(1, url_);
    if (sqlite3_step(player.stmt) == SQLITE_ROW) {
      playerId_ = player.column(0);
      token_ = player.column(1);
    }
  }
  Statement posts(db_, "SELECT seq, board, score FROM server_posts WHERE url = ?1 ORDER BY seq");
  if (!posts) return;
  posts.bind(1, url_);
  while (sqlite3_step(posts.stmt) == SQLITE_ROW)
    queue_.push_back(
        {sqlite3_column_int64(posts.stmt, 0), posts.column(1), sqlite3_column_int64(posts.stmt, 2), nullptr});
}

void HttpGameServices::keepPlayer(const std::string& id, const std::string& token) {
  playerId_ = id;
  token_ = token;
  if (!db_) return;
  Statement s(db_, "INSERT OR REPLACE INTO server_player(url, id, token) VALUES(?1, ?2, ?3)");
  if (!s) return;
  s.bind(1, url_);
  s.bind(2, id);
  s.bind(3, token);
  if (sqlite3_step(s.stmt) != SQLITE_DONE)
    local_.log().write("game services: cannot keep the score server's player");
}

// The worker thread. It touches only its own HTTP client and, under mutex_, jobs_, done_,
// unanswered_ and stopping_.
void HttpGameServices::work() {
  httplib::Client http(url_);
  http.set_connection_timeout(1);
  http.set_read_timeout(3);
  http.set_write_timeout(3);
  http.set_tcp_nodelay(true);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::function<void()> answer = job(http);
    {
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(answer));
      --unanswered_;
    }
    wake_.notify_all();
  }
}

void HttpGameServices::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++unanswered_;
  }
  wake_.notify_all();
}

void HttpGameServices::pump() {
  ++pumps_;
  std::deque<std::function<void()>> arrived;
  {
    std::unique_lock lock(mutex_);
    // Each request is bounded by the client's timeouts; the bound here only guards against a stall.
    if (waitForAnswers_) wake_.wait_for(lock, std::chrono::seconds(30), [this] { return unanswered_ == 0; });
    arrived.swap(done_);
  }
  for (auto& answer : arrived) answers_.push(std::move(answer));
  if (!sending_ && !queue_.empty() && !token_.empty() && pumps_ >= nextSendAt_) sendQueue();
  answers_.pump();
}

void HttpGameServices::signIn(std::function<void(bool)> done) {
  const std::string name = boardName(cityName_ ? cityName_() : std::string(),
                                     "Player " + localUserId_.substr(localUserId_.size() > 10 ? 6 : 0, 4));
  submit([id = playerId_, token = token_, name, done = std::move(done), this](httplib::Client& http) {
    std::string madeId, madeToken;
    const auto makePlayer = [&] {
      const httplib::Result r = http.Post("/v1/players", "", "application/json");
      if (!r || r->status != 201) return false;
      const json body = json::parse(r->body, nullptr, false);
      if (!body.is_object() || !body["id"].is_string() || !body["token"].is_string()) return false;
      madeId = body["id"];
      madeToken = body["token"];
      return true;
    };
    const auto setName = [&](const std::string& who, const std::string& secret) {
      const httplib::Result r = http.Put("/v1/players/" + who + "/name", bearer(secret),
                                         json{{"name", name}}.dump(), "application/json");
      return r ? r->status : 0;
    };
    int status = 0;
    if (!token.empty()) status = setName(id, token);
    // A server that no longer knows the player (its store was started afresh) gets a new one.
    if ((token.empty() || status == 401) && makePlayer()) status = setName(madeId, madeToken);
    const bool ok = status == 204;
    return std::function<void()>([this, ok, madeId, madeToken, done] {
      if (!madeId.empty()) keepPlayer(madeId, madeToken);
      if (ok) signedIn_ = true;
      done(ok);
    });
  });
}

void HttpGameServices::postScore(const std::string& leaderboardId, int64_t score,
                                 std::function<void(bool)> done) {
  if (token_.empty()) {
    answers_.push([done = std::move(done)] { done(false); });
    return;
  }
  int64_t seq = queue_.empty() ? 1 : queue_.back().seq + 1;
  if (db_) {
    Statement s(db_, "INSERT INTO server_posts(url, board, score) VALUES(?1, ?2, ?3)");
    if (s) {
      s.bind(1, url_);
      s.bind(2, leaderboardId);
      sqlite3_bind_int64(s.stmt, 3, score);
      if (sqlite3_step(s.stmt) == SQLITE_DONE)
        seq = sqlite3_last_insert_rowid(db_);
      else
        local_.log().write(
            "game services: cannot keep a post for the score server; it is kept this run only");
    }
  }
  queue_.push_back({seq, leaderboardId, score, std::move(done)});
  if (!sending_) nextSendAt_ = std::min(nextSendAt_, pumps_);
}

// Sends the queued posts in order, stopping at the first that the server does not take now.
void HttpGameServices::sendQueue() {
  sending_ = true;
  std::vector<std::pair<std::string, int64_t>> posts;
  for (const QueuedPost& p : queue_) posts.emplace_back(p.board, p.score);
  submit([posts, token = token_, this](httplib::Client& http) {
    std::vector<int> outcomes;
    bool away = false;
    for (const auto& [board, score] : posts) {
      if (away) {
        outcomes.push_back(kNotSent);
        continue;
      }
      const httplib::Result r = http.Post("/v1/leaderboards/" + board + "/scores", bearer(token),
                                          json{{"score", score}}.dump(), "application/json");
      away = !r || r->status == 429 || r->status >= 500;
      outcomes.push_back(away ? kNotSent : r->status == 200 ? kSent : kRefused);
    }
    return std::function<void()>([this, outcomes] { finishSend(outcomes); });
  });
}

void HttpGameServices::finishSend(const std::vector<int>& outcomes) {
  sending_ = false;
  bool retry = false;
  size_t kept = 0;
  for (const int outcome : outcomes) {
    if (outcome == kNotSent) {
      retry = true;
      QueuedPost& p = queue_[kept++];
      if (p.done) std::exchange(p.done, nullptr)(false);
      continue;
    }
    QueuedPost p = std::move(queue_[kept]);
    queue_.erase(queue_.begin() + static_cast<long>(kept));
    if (outcome == kRefused)
      local_.log().write("game services: the score server refused a score of " + std::to_string(p.score));
    if (db_) {
      Statement s(db_, "DELETE FROM server_posts WHERE seq = ?1");
      if (s) {
        sqlite3_bind_int64(s.stmt, 1, p.seq);
        sqlite3_step(s.stmt);
      }
    }
    if (p.done) p.done(outcome == kSent);
  }
  nextSendAt_ = retry ? pumps_ + kResendEveryPumps : pumps_;
}

std::vector<ScoreEntry> HttpGameServices::withLocalId(std::vector<ScoreEntry> entries) const {
  for (ScoreEntry& e : entries)
    if (e.userId == playerId_) e.userId = localUserId_;
  return entries;
}

void HttpGameServices::loadScores(const std::string& leaderboardId,
                                  std::function<void(std::vector<ScoreEntry>)> done) {
  if (!signedIn_) {
    answers_.push([done = std::move(done)] { done({}); });
    return;
  }
  submit([board = leaderboardId, id = playerId_, done = std::move(done), this](httplib::Client& http) {
    std::vector<ScoreEntry> entries = loadBoard(http, board, id);
    return std::function<void()>([this, entries = std::move(entries), done] { done(withLocalId(entries)); });
  });
}

void HttpGameServices::showLeaderboard(const std::string& leaderboardId) {
  if (!signedIn_) return;
  submit([board = leaderboardId, id = playerId_, this](httplib::Client& http) {
    std::vector<ScoreEntry> entries = loadBoard(http, board, id);
    return std::function<void()>(
        [this, entries = std::move(entries)] { presenter_(withLocalId(entries), localUserId_); });
  });
}

}  // namespace services
