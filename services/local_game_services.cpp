#include "services/local_game_services.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/log.h"
#include "host/sqlite_file.h"

namespace services {

namespace fs = std::filesystem;
using host::Statement;

namespace {

std::string randomHex() {
  std::random_device device;
  const uint64_t bits = (static_cast<uint64_t>(device()) << 32) ^ device();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
  return buf;
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

LocalGameServices::LocalGameServices(const std::string& file, bool online, ScreenPresenter presenter, host::Log* log)
    : log_(log ? log : &ownLog_), file_(file), online_(online), presenter_(std::move(presenter)) {
  std::error_code ec;
  const bool onDisk = file_ != ":memory:";
  if (onDisk && fs::exists(file_, ec) && (fs::is_directory(file_, ec) || fs::file_size(file_, ec) == 0))
    moveAsideAndRecreate(fs::is_directory(file_, ec) ? "a folder stands in its place" : "it is empty");
  else if (!open())
    moveAsideAndRecreate(db_ ? sqlite3_errmsg(db_) : "it cannot be opened");
  loadOrMakeUser();
}

LocalGameServices::~LocalGameServices() {
  if (db_) sqlite3_close_v2(db_);
}

bool LocalGameServices::open() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  if (!exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return false;
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check || sqlite3_step(check.stmt) != SQLITE_ROW || check.column(0) != "ok") return false;
  }
  {
    // A database holding tables of its own is someone else's: leave it alone. The server_ tables
    // and the sequence table belong to the client of the score server.
    Statement others(db_,
                     "SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT IN ('user','scores',"
                     "'server_player','server_posts','sqlite_sequence')");
    if (!others || sqlite3_step(others.stmt) != SQLITE_ROW || sqlite3_column_int(others.stmt, 0) > 0)
      return false;
  }
  if (!exec(db_,
            "CREATE TABLE IF NOT EXISTS user(id TEXT NOT NULL, name TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, user TEXT NOT NULL, name TEXT NOT "
            "NULL,"
            " score INTEGER NOT NULL, PRIMARY KEY(leaderboard, user)) WITHOUT ROWID;"))
    return false;
  Statement probeUser(db_, "SELECT id, name FROM user LIMIT 1");
  Statement probeScores(db_, "SELECT leaderboard, user, name, score FROM scores LIMIT 1");
  return probeUser && probeScores;
}

void LocalGameServices::moveAsideAndRecreate(const std::string& why) {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  const std::string aside = host::asideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  for (const char* suffix : {"-wal", "-shm"}) fs::rename(file_ + suffix, aside + suffix, ec);
  if (open()) {
    log_->write("game services " + file_ + " was unusable (" + why + "); moved it to " + aside +
                     " and started afresh");
    return;
  }
  log_->write("game services " + file_ + " is unusable (" + why +
                   ") and cannot be started afresh; scores " + "will not be kept this run");
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void LocalGameServices::loadOrMakeUser() {
  {
    Statement read(db_, "SELECT id, name FROM user LIMIT 1");
    if (read && sqlite3_step(read.stmt) == SQLITE_ROW) {
      userId_ = read.column(0);
      playerName_ = read.column(1);
      if (!userId_.empty()) return;
    }
  }
  const std::string hex = randomHex();
  userId_ = "local-" + hex;
  playerName_ = "Player " + hex.substr(0, 4);
  exec(db_, "DELETE FROM user");
  Statement write(db_, "INSERT INTO user(id, name) VALUES(?1, ?2)");
  if (!write) return;
  write.bind(1, userId_);
  write.bind(2, playerName_);
  sqlite3_step(write.stmt);
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
  const bool ok = online_;
  answers_.push([this, ok, done = std::move(done)] {
    if (ok) signedIn_ = true;
    done(ok);
  });
}

void LocalGameServices::postScore(const std::string& leaderboardId, int64_t score,
                                  std::function<void(bool)> done) {
  const bool ok = online_ && signedIn_ && storeBest(leaderboardId, score);
  answers_.push([ok, done = std::move(done)] { done(ok); });
}

void LocalGameServices::showLeaderboard(const std::string& leaderboardId) {
  if (!online_ || !signedIn_) return;
  answers_.push([this, entries = scores(leaderboardId)] { presenter_(entries, userId_); });
}

void LocalGameServices::loadScores(const std::string& leaderboardId,
                                   std::function<void(std::vector<ScoreEntry>)> done) {
  std::vector<ScoreEntry> entries;
  if (online_ && signedIn_) entries = scores(leaderboardId);
  answers_.push([entries = std::move(entries), done = std::move(done)] { done(entries); });
}

bool LocalGameServices::storeBest(const std::string& leaderboardId, int64_t score) {
  Statement s(db_,
              "INSERT INTO scores(leaderboard, user, name, score) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(leaderboard, user) DO UPDATE SET score = max(score, excluded.score), name = "
              "excluded.name");
  if (!s) return false;
  s.bind(1, leaderboardId);
  s.bind(2, userId_);
  s.bind(3, playerName_);
  sqlite3_bind_int64(s.stmt, 4, score);
  return sqlite3_step(s.stmt) == SQLITE_DONE;
}

std::vector<ScoreEntry> LocalGameServices::scores(const std::string& leaderboardId) {
  std::vector<ScoreEntry> out;
  Statement s(db_, "SELECT user, name, score FROM scores WHERE leaderboard = ?1 ORDER BY score DESC, user");
  if (!s) return out;
  s.bind(1, leaderboardId);
  while (sqlite3_step(s.stmt) == SQLITE_ROW) {
    ScoreEntry e{s.column(0), s.column(1), sqlite3_column_int64(s.stmt, 2), static_cast<int>(out.size()) + 1};
    if (!out.empty() && out.back().score == e.score) e.rank = out.back().rank;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace services
