/*
 * Runs the game's leaderboards against a score server over HTTP, and keeps the player's token and
 * the unsent scores for each server URL in a SQLite file. Sign-in makes a player or renames the
 * kept one; without a token, posts are turned down. Accepted posts join a queue in memory and on
 * disk, and a pass sends them one by one in order. Transport callbacks only gather results or send
 * the next request: the game's callbacks, and the changes to the player and the queue that follow
 * from an answer, run from answers_ when pump is called.
 */
#include "services/http_game_services.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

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

// The first two take a post out of the queue for good; kNotSent leaves it there for a later pass.
enum Outcome { kSent, kRefused, kNotSent };

// The name the board shows: the city's, without control characters and cut to 24 characters, or
// the local player's when the city has none.
std::string boardName(const std::string& city, const std::string& fallback) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < city.size() && chars < kMaxNameChars;) {
    const auto c = static_cast<unsigned char>(city[i]);
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 gives 0 and is skipped alone.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > city.size()) {
      ++i;
      continue;
    }
    const std::string piece = city.substr(i, n);
    i += n;
    // 0xC2 followed by 0x80 to 0x9F encodes the controls U+0080 to U+009F. Controls are dropped
    // without counting towards the 24 characters.
    const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(piece[1]) < 0xA0);
    if (control) continue;
    out += piece;
    ++chars;
  }
  return out.empty() ? fallback : out;
}

// A text member of an answer, or "" when it is missing or not text (or the answer is no object).
std::string textOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number written with a fraction, even 12.0, is no integer to the parser and gives 0, as a
// missing member does.
int64_t wholeOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::vector<ScoreEntry> entriesOf(const HttpAnswer& answer) {
  std::vector<ScoreEntry> out;
  if (answer.status != 200) return out;
  // With exceptions off, malformed text parses to a discarded value in which find finds nothing,
  // so the result is an empty list.
  const json body = json::parse(answer.body, nullptr, false);
  const auto entries = body.find("entries");
  if (entries == body.end() || !entries->is_array()) return out;
  for (const json& e : *entries) {
    if (!e.is_object()) continue;
    out.push_back(
        {textOf(e, "id"), textOf(e, "name"), wholeOf(e, "score"), static_cast<int>(wholeOf(e, "rank"))});
  }
  return out;
}

// The top rows, and the rows around the player that they lack, in rank order.
std::vector<ScoreEntry> merged(std::vector<ScoreEntry> top, std::vector<ScoreEntry> around) {
  // Rows are matched by user, since ranks can change between the two requests. Top ranks 1 to 3
  // and around ranks 2 to 6 for the same players merge into 1 to 6.
  for (ScoreEntry& e : around) {
    const bool known =
        std::any_of(top.begin(), top.end(), [&](const ScoreEntry& k) { return k.userId == e.userId; });
    if (!known) top.push_back(std::move(e));
  }
  std::stable_sort(top.begin(), top.end(),
                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.rank < b.rank; });
  return top;
}

// A request's JSON body; text that is not valid UTF-8 is replaced rather than refused.
std::string bodyOf(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// Members are initialised in the order of their declaration, so local_ must stay declared ahead of
// presenter_: it reads presenter before that is moved from.
HttpGameServices::HttpGameServices(const std::string& url, const std::string& file,
                                   LocalGameServices::ScreenPresenter presenter,
                                   std::function<std::string()> cityName, bool waitForAnswers, host::Log* log)
    : url_(url),
      local_(file, true, presenter, log),
      presenter_(std::move(presenter)),
      cityName_(std::move(cityName)),
      waitForAnswers_(waitForAnswers && transportCanWait()) {
  localUserId_ = local_.localUserId();
  if (host::openStoreFile(file, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
    local_.log().write("game services: cannot open " + file +
                       " for the score server; nothing is kept this run");
    host::closeStoreFile(db_);
    // A null db_ means memory only; the methods that use the file test for it first.
    db_ = nullptr;
  }
  openTables();
  transport_ = makeHttpTransport(url_);
}

HttpGameServices::~HttpGameServices() {
  // The callbacks given to the transport capture this, so it goes before the database handle and
  // the other members.
  transport_.reset();
  host::closeStoreFile(db_);
}

void HttpGameServices::openTables() {
  if (!db_) return;
  // Set before the first statement, so that a lock held by another connection is waited for, up to
  // two seconds, instead of failing at once.
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_exec(
      db_,
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS server_player(url TEXT PRIMARY KEY, id TEXT NOT NULL, token TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS server_posts(seq INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL,"
      " board TEXT NOT NULL, score INTEGER NOT NULL);",
      nullptr, nullptr, nullptr);
  // Players and posts are looked up by URL, so changing servers neither mixes their tokens nor
  // sends one server's posts to another.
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
  // Posts left from an earlier run have no callback, as the one who asked is gone; pump sends them
  // once there is a token.
  while (sqlite3_step(posts.stmt) == SQLITE_ROW)
    queue_.push_back(
        {sqlite3_column_int64(posts.stmt, 0), posts.column(1), sqlite3_column_int64(posts.stmt, 2), nullptr});
}

// The members are set first, so the player works for this run even if the file cannot be written.
// The URL is the primary key, so a new player replaces the old row.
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

void HttpGameServices::pump() {
  ++pumps_;
  // Comes before answers_.pump, yet an answer pushed here is still held until the next frame's
  // pump by the queue's own count.
  transport_->deliver(waitForAnswers_);
  // Picks up posts from an earlier run, posts queued during the last pass, and retries whose
  // waiting time is over.
  if (!sending_ && !queue_.empty() && !token_.empty() && pumps_ >= nextSendAt_) sendQueue();
  answers_.pump();
}

void HttpGameServices::signIn(std::function<void(bool)> done) {
  // The fallback takes four characters from position 6, or the first four if the identifier has
  // ten or fewer: "abcdefghijkl" gives "Player ghij".
  const std::string name = boardName(cityName_ ? cityName_() : std::string(),
                                     "Player " + localUserId_.substr(localUserId_.size() > 10 ? 6 : 0, 4));
  // The game hears of it in the frame after the last of its requests, with the player it made kept.
  const auto finish = [this, done = std::move(done)](bool ok, const std::string& madeId,
                                                     const std::string& madeToken) {
    answers_.push([this, ok, madeId, madeToken, done] {
      // Kept even when ok is false: the player may have been made and only the naming failed, and
      // the next sign-in then renames it instead of making another.
      if (!madeId.empty()) keepPlayer(madeId, madeToken);
      if (ok) signedIn_ = true;
      done(ok);
    });
  };
  if (token_.empty()) {
    makePlayerAndName(name, finish);
    return;
  }
  transport_->send(
      {HttpRequest::Method::Put, "/v1/players/" + playerId_ + "/name", token_, bodyOf({{"name", name}})},
      [this, name, finish](HttpAnswer named) {
        // A server that no longer knows the player (its store was started afresh) gets a new one.
        if (named.status == 401)
          makePlayerAndName(name, finish);
        else
          finish(named.status == 204, "", "");
      });
}

void HttpGameServices::makePlayerAndName(
    const std::string& name, std::function<void(bool, const std::string&, const std::string&)> then) {
  // The naming request needs the identifier and token from this answer. They travel through the
  // callbacks and reach the members only in keepPlayer. A failure here passes on empty strings,
  // which tell signIn that there is nothing to keep.
  transport_->send({HttpRequest::Method::Post, "/v1/players", "", ""}, [this, name, then](HttpAnswer made) {
    const json body = json::parse(made.body, nullptr, false);
    const std::string id = textOf(body, "id"), token = textOf(body, "token");
    if (made.status != 201 || id.empty() || token.empty()) return then(false, "", "");
    transport_->send(
        {HttpRequest::Method::Put, "/v1/players/" + id + "/name", token, bodyOf({{"name", name}})},
        [id, token, then](HttpAnswer named) { then(named.status == 204, id, token); });
  });
}

void HttpGameServices::postScore(const std::string& leaderboardId, int64_t score,
                                 std::function<void(bool)> done) {
  // A post made before there is a player is not queued for later; its callback gets false.
  if (token_.empty()) {
    answers_.push([done = std::move(done)] { done(false); });
    return;
  }
  // Replaced by the row's own number when the insert succeeds, since finishSend deletes the row by
  // it.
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
  // Goes behind the posts still waiting. The send below does not look at nextSendAt_, so a new
  // post also sets off an early retry of those ahead of it.
  queue_.push_back({seq, leaderboardId, score, std::move(done)});
  // Sent now, so that it goes ahead of a board asked for in the same step.
  if (!sending_) sendQueue();
}

// A pass works on its own copy of the posts and token, so posts queued meanwhile wait for the next
// pass. The size of outcomes is also the index of the post to try next.
struct HttpGameServices::Sending {
  std::vector<std::pair<std::string, int64_t>> posts;
  std::string token;
  std::vector<int> outcomes;  // one for each post tried so far
};

// Sends the queued posts in order, stopping at the first that the server does not take now.
void HttpGameServices::sendQueue() {
  // Stays set until finishSend runs from answers_; meanwhile neither pump nor postScore starts
  // another pass.
  sending_ = true;
  auto pass = std::make_shared<Sending>();
  for (const QueuedPost& p : queue_) pass->posts.emplace_back(p.board, p.score);
  pass->token = token_;
  sendNext(std::move(pass));
}

void HttpGameServices::sendNext(std::shared_ptr<Sending> pass) {
  if (pass->outcomes.size() == pass->posts.size()) {
    answers_.push([this, outcomes = pass->outcomes] { finishSend(outcomes); });
    return;
  }
  const auto& [board, score] = pass->posts[pass->outcomes.size()];
  transport_->send({HttpRequest::Method::Post, "/v1/leaderboards/" + board + "/scores", pass->token,
                    bodyOf({{"score", score}})},
                   [this, pass](HttpAnswer posted) {
                     // The server away, or asking to wait: this post and those behind it wait for the next
                     // pass.
                     const bool away = posted.status == 0 || posted.status == 429 || posted.status >= 500;
                     // Of four posts, answers 200 and then 503 give one kSent and three kNotSent,
                     // which fills outcomes and ends the pass. Other statuses, such as 400, are
                     // final for their post alone, and the pass goes on.
                     if (away)
                       pass->outcomes.resize(pass->posts.size(), kNotSent);
                     else
                       pass->outcomes.push_back(posted.status == 200 ? kSent : kRefused);
                     sendNext(pass);
                   });
}

void HttpGameServices::finishSend(const std::vector<int>& outcomes) {
  sending_ = false;
  bool retry = false;
  size_t kept = 0;
  // Outcomes match the queue by position, and kept counts the posts left in place so far. For
  // kSent, kNotSent, the first erases index 0, and the second then finds its post at 0 and keeps
  // it.
  for (const int outcome : outcomes) {
    if (outcome == kNotSent) {
      retry = true;
      QueuedPost& p = queue_[kept++];
      // The game is told false once, though the post stays queued; clearing done first means that
      // a later success is not reported.
      if (p.done) std::exchange(p.done, nullptr)(false);
      continue;
    }
    QueuedPost p = std::move(queue_[kept]);
    queue_.erase(queue_.begin() + static_cast<long>(kept));
    if (outcome == kRefused)
      local_.log().write("game services: the score server refused a score of " + std::to_string(p.score));
    // Refused posts are deleted as well, or the next run would load and send them again.
    if (db_) {
      Statement s(db_, "DELETE FROM server_posts WHERE seq = ?1");
      if (s) {
        sqlite3_bind_int64(s.stmt, 1, p.seq);
        sqlite3_step(s.stmt);
      }
    }
    if (p.done) p.done(outcome == kSent);
  }
  // After a failure the queue rests for kResendEveryPumps pumps; otherwise the next pump may send
  // at once.
  nextSendAt_ = retry ? pumps_ + kResendEveryPumps : pumps_;
}

// The server knows the player by playerId_, the game by localUserId_, and the presenter is given
// the latter to go with the rows.
std::vector<ScoreEntry> HttpGameServices::withLocalId(std::vector<ScoreEntry> entries) const {
  for (ScoreEntry& e : entries)
    if (e.userId == playerId_) e.userId = localUserId_;
  return entries;
}

// Asks for the top rows and the rows around the player at once: the transport answers in order.
void HttpGameServices::loadBoard(const std::string& board,
                                 std::function<void(std::vector<ScoreEntry>)> then) {
  const std::string rows = "/v1/leaderboards/" + board;
  // Shared by both callbacks: the first fills it and the second merges it, so the order of answers
  // matters. A failed request counts as no rows, and the other's rows are still used.
  auto top = std::make_shared<std::vector<ScoreEntry>>();
  transport_->send({HttpRequest::Method::Get, rows + "/top?limit=" + std::to_string(kTopRows), "", ""},
                   [top](HttpAnswer answer) { *top = entriesOf(answer); });
  transport_->send({HttpRequest::Method::Get,
                    rows + "/around/" + playerId_ + "?limit=" + std::to_string(kAroundRows), "", ""},
                   [top, then](HttpAnswer answer) { then(merged(std::move(*top), entriesOf(answer))); });
}

void HttpGameServices::loadScores(const std::string& leaderboardId,
                                  std::function<void(std::vector<ScoreEntry>)> done) {
  // Even this empty answer goes through the queue, so done does not run inside the call that
  // asked.
  if (!signedIn_) {
    answers_.push([done = std::move(done)] { done({}); });
    return;
  }
  loadBoard(leaderboardId, [this, done = std::move(done)](std::vector<ScoreEntry> entries) {
    answers_.push([this, entries = std::move(entries), done] { done(withLocalId(entries)); });
  });
}

void HttpGameServices::showLeaderboard(const std::string& leaderboardId) {
  if (!signedIn_) return;
  loadBoard(leaderboardId, [this](std::vector<ScoreEntry> entries) {
    // When both requests fail, the presenter is still called, with an empty list.
    answers_.push([this, entries = std::move(entries)] { presenter_(withLocalId(entries), localUserId_); });
  });
}

}  // namespace services
