/*
 * Keeps one user and that user's best score on each leaderboard in an SQLite file, and answers
 * requests through a queue. The constructor opens the file, waits on a lock or moves an unusable
 * file aside, and then settles the user, who exists even when nothing can be stored. Requests do
 * their database work at once and push only the answer to answers_. Sign-in is the exception: it
 * takes effect when its answer runs, and posts and loads made before that are refused.
 */
#include "services/local_game_services.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "host/log.h"
#include "host/sqlite_file.h"

namespace services {

namespace fs = std::filesystem;
using host::Statement;

namespace {

// Always 16 digits, padded with zeros: an upper draw of 1 and a lower draw of 2 give
// "0000000100000002". The 17th byte of the buffer is for the terminating zero.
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

LocalGameServices::LocalGameServices(const std::string& file, bool online, ScreenPresenter presenter,
                                     host::Log* log)
    : log_(log ? log : &ownLog_), file_(file), online_(online), presenter_(std::move(presenter)) {
  std::error_code ec;
  const bool onDisk = file_ != ":memory:";
  if (onDisk && fs::is_directory(file_, ec)) {
    moveAsideAndRecreate("a folder stands in its place");
  } else {
    // As the settings store: an absent or empty file is new; only a file that is not a database,
    // is damaged or has another schema is moved aside; while a lock keeps it from being read it
    // waits, so that no new user is made over the stored one.
    const auto started = std::chrono::steady_clock::now();
    bool toldWaiting = false;
    // Only a busy file goes round again, and there is no limit on the wait. The other results
    // leave the loop at once.
    for (;;) {
      const Opened opened = open();
      if (opened.result == Result::Ok) break;
      if (opened.result == Result::NotOurs) {
        moveAsideAndRecreate(opened.why);
        break;
      }
      if (opened.result == Result::Other) {
        log_->write("game services " + file_ + " cannot be used (" + opened.why +
                    "); scores will not be kept this run");
        break;
      }
      close();
      // Told once, and only after a second, so a short lock leaves no message.
      if (!toldWaiting && std::chrono::steady_clock::now() - started >= std::chrono::seconds(1)) {
        log_->write("game services " + file_ + " is locked by another process: waiting until it can be read");
        toldWaiting = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  loadOrMakeUser();
}

LocalGameServices::~LocalGameServices() {
  close();
}

void LocalGameServices::close() {
  host::closeStoreFile(db_);
  db_ = nullptr;
}

namespace {
// The tables and columns a file may have to count as ours. Keep them in step with the CREATE
// statements in open(): a difference could make the next start take its own file for a foreign one
// and move it aside.
const std::vector<host::TableShape>& servicesShape() {
  static const std::vector<host::TableShape> shape = {
      {"user", {"id", "name"}, {}},
      {"scores", {"leaderboard", "user", "name", "score"}, {"leaderboard", "user"}},
      // The client of the score server keeps its player and the posts not yet sent here.
      {"server_player", {"url", "id", "token"}, {"url"}},
      {"server_posts", {"seq", "url", "board", "score"}, {"seq"}},
      {"sqlite_sequence", {"name", "seq"}, {}},
  };
  return shape;
}
}  // namespace

// Checks the file before creating tables, so a foreign or damaged database gets none of ours. On
// failure db_ may still hold a handle, which the next close() gives back.
LocalGameServices::Opened LocalGameServices::open() {
  close();
  const auto failure = [&](int code, const std::string& why) -> Opened {
    if (host::notADatabase(code)) return {Result::NotOurs, why};
    // Extended codes keep the basic one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    code &= 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return {Result::Busy, why};
    return {Result::Other, why};
  };
  const auto failed = [&] {
    if (!db_) return failure(SQLITE_NOMEM, "out of memory");
    std::string why = sqlite3_errmsg(db_);
    if (const int e = sqlite3_system_errno(db_)) why += std::string(": ") + std::strerror(e);
    return failure(sqlite3_extended_errcode(db_), why);
  };
  if (host::openStoreFile(file_, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
    return failed();
  sqlite3_extended_result_codes(db_, 1);
  // Short while opening, so that the constructor's loop soon gets control back and can report the
  // wait; raised to two seconds once the file is ready.
  sqlite3_busy_timeout(db_, 250);
  if (!exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return failed();
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check || sqlite3_step(check.stmt) != SQLITE_ROW) return failed();
    if (check.column(0) != "ok") return {Result::NotOurs, "it is damaged: " + check.column(0)};
  }
  int code = SQLITE_OK;
  const std::string mismatch = host::schemaMismatch(db_, servicesShape(), code);
  // The code is tested before the text, so a lock met while reading the schema is not mistaken for
  // a wrong schema.
  if (code != SQLITE_OK) return failure(code, mismatch);
  if (!mismatch.empty()) return {Result::NotOurs, mismatch};
  // storeBest relies on the primary key of `scores` for its ON CONFLICT clause.
  if (!exec(db_,
            "CREATE TABLE IF NOT EXISTS user(id TEXT NOT NULL, name TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, user TEXT NOT NULL, name TEXT NOT "
            "NULL,"
            " score INTEGER NOT NULL, PRIMARY KEY(leaderboard, user)) WITHOUT ROWID;"))
    return failed();
  sqlite3_busy_timeout(db_, 2000);
  return {Result::Ok, ""};
}

void LocalGameServices::moveAsideAndRecreate(const std::string& why) {
  close();
  const std::string aside = host::asideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  host::noteStoreFileChange();
  if (ec) {
    log_->write("game services " + file_ + " is unusable (" + why + ") and cannot be moved aside (" +
                ec.message() + "); scores will not be kept this run");
    return;
  }
  // The side files go along, or the fresh database would find the old one's log beside it. Either
  // may be absent, so errors are ignored.
  for (const char* suffix : {"-wal", "-shm"}) fs::rename(file_ + suffix, aside + suffix, ec);
  if (open().result == Result::Ok) {
    log_->write("game services " + file_ + " was unusable (" + why + "); moved it to " + aside +
                " and started afresh");
    return;
  }
  log_->write("game services " + file_ + " is unusable (" + why + "); moved it to " + aside +
              ", and cannot start afresh; scores will not be kept this run");
  close();
}

void LocalGameServices::loadOrMakeUser() {
  const auto readUser = [&] {
    Statement read(db_, "SELECT id, name FROM user LIMIT 1");
    if (read && sqlite3_step(read.stmt) == SQLITE_ROW) {
      userId_ = read.column(0);
      playerName_ = read.column(1);
    }
    return !userId_.empty();
  };
  // The test and the insert are one write transaction: two processes starting on a new folder
  // agree on one user.
  const bool locked = db_ && exec(db_, "BEGIN IMMEDIATE");
  // Read even without the write lock, so a stored user is still used when the file cannot be
  // written.
  if (readUser()) {
    if (locked) exec(db_, "COMMIT");
    return;
  }
  const std::string hex = randomHex();
  // Hex "3fa9c01b22d47e60" gives "local-3fa9c01b22d47e60" and "Player 3fa9".
  userId_ = "local-" + hex;
  playerName_ = "Player " + hex.substr(0, 4);
  if (!locked) return;  // an unreadable or unwritable file: the user lives for this run only
  // A row with an empty id counts as no user; it must go, as the table has no key and readUser
  // takes just one row.
  exec(db_, "DELETE FROM user");
  Statement write(db_, "INSERT INTO user(id, name) VALUES(?1, ?2)");
  if (write) {
    write.bind(1, userId_);
    write.bind(2, playerName_);
    sqlite3_step(write.stmt);
  }
  if (!exec(db_, "COMMIT")) {
    // Logged before the rollback, which would replace the error text. The rollback ends the
    // transaction so that later writes do not fall into it; the new user stays in memory.
    log_->write(std::string("game services could not save the new user: ") + sqlite3_errmsg(db_));
    exec(db_, "ROLLBACK");
  }
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
  const bool ok = online_;
  answers_.push([this, ok, done = std::move(done)] {
    // Set before `done` runs, so a post made from inside that callback is already accepted.
    if (ok) signedIn_ = true;
    done(ok);
  });
}

void LocalGameServices::postScore(const std::string& leaderboardId, int64_t score,
                                  std::function<void(bool)> done) {
  // The score is stored now; only the answer waits for the queue.
  const bool ok = online_ && signedIn_ && storeBest(leaderboardId, score);
  answers_.push([ok, done = std::move(done)] { done(ok); });
}

void LocalGameServices::showLeaderboard(const std::string& leaderboardId) {
  // There is no callback here, so a refusal is silent.
  if (!online_ || !signedIn_) return;
  answers_.push([this, entries = scores(leaderboardId)] { presenter_(entries, userId_); });
}

void LocalGameServices::loadScores(const std::string& leaderboardId,
                                   std::function<void(std::vector<ScoreEntry>)> done) {
  std::vector<ScoreEntry> entries;
  if (online_ && signedIn_) entries = scores(leaderboardId);
  answers_.push([entries = std::move(entries), done = std::move(done)] { done(entries); });
}

// Keeps the higher score: with 1200 stored, a post of 900 leaves 1200 and still returns true,
// while 1500 replaces it. The name is refreshed in both cases.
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
    // Equal scores share a rank and the next one skips: 90, 80, 80, 70 get 1, 2, 2, 4. Ordering by
    // user as well keeps ties in a fixed order.
    if (!out.empty() && out.back().score == e.score) e.rank = out.back().rank;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace services
