#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <unordered_map>
#include <utility>

#include "server/token.h"

namespace scores {

namespace {
[[noreturn]] void failWith(sqlite3* db) {
  throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
}
}  // namespace

// One open database with the statements prepared on it so far, each kept for the connection's
// life. Statements are looked up by the address of their text: every text is a constant.
class SqliteConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db(db) {}
  ~SqliteConnection() {
    for (const auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3_stmt* prepared(const char* sql) {
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      statements_.erase(sql);
      failWith(db);
    }
    return stmt;
  }

  sqlite3* const db;

 private:
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

namespace {

// One use of a connection's prepared statement with bound values; it throws StoreError for anything
// but a row or done, and resets the statement when it goes, so that no read stays open.
class Stmt {
 public:
  Stmt(SqliteConnection& c, const char* sql) : db_(c.db), stmt_(c.prepared(sql)) {}
  ~Stmt() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // True for a row, false when done.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    failWith(db_);
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw StoreError("sqlite: " + why);
  }
}

// Rolls back unless committed, so that a throw inside a write leaves nothing half done.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

struct Position {
  int64_t score, reached;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, token_hash TEXT NOT NULL,"
    " name TEXT NOT NULL DEFAULT '') WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, span INTEGER NOT NULL, period INTEGER NOT NULL,"
    " player TEXT NOT NULL, score INTEGER NOT NULL, reached INTEGER NOT NULL, posted_at INTEGER NOT NULL,"
    " PRIMARY KEY(board, span, period, player)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, span, period, score DESC, reached);"
    "CREATE TABLE IF NOT EXISTS score_bands(board TEXT NOT NULL, span INTEGER NOT NULL, period INTEGER NOT "
    "NULL,"
    " band INTEGER NOT NULL, players INTEGER NOT NULL, PRIMARY KEY(board, span, period, band)) WITHOUT "
    "ROWID;";

int64_t bandOf(int64_t score) {
  return score >> kBandShift;
}

// Moves one player into the band of `score` (by +1) or out of it (by -1).
void countInBand(SqliteConnection& db, const std::string& board, Span span, int64_t period, int64_t score,
                 int64_t by) {
  Stmt s(db,
         "INSERT INTO score_bands(board, span, period, band, players) VALUES(?1, ?2, ?3, ?4, ?5)"
         " ON CONFLICT(board, span, period, band) DO UPDATE SET players = players + excluded.players");
  s.bind(1, board)
      .bind(2, static_cast<int64_t>(span))
      .bind(3, period)
      .bind(4, bandOf(score))
      .bind(5, by)
      .step();
}

std::optional<Position> positionOf(SqliteConnection& db, const std::string& board, const std::string& id,
                                   Span span, int64_t period) {
  Stmt s(db,
         "SELECT score, reached FROM scores WHERE board = ?1 AND span = ?2 AND period = ?3 AND player = ?4");
  s.bind(1, board).bind(2, static_cast<int64_t>(span)).bind(3, period).bind(4, id);
  if (!s.step()) return std::nullopt;
  return Position{s.integer(0), s.integer(1)};
}

// 1 + the entries ahead: the players of the higher bands, those of the player's own band with a
// higher score, and those with the same score reached earlier.
int64_t rankAt(SqliteConnection& db, const std::string& board, Span span, int64_t period, Position at) {
  Stmt s(db,
         "SELECT (SELECT coalesce(sum(players), 0) FROM score_bands WHERE board = ?1 AND span = ?2 AND "
         "period = ?3"
         " AND band > ?6)"
         " + (SELECT count(*) FROM scores WHERE board = ?1 AND span = ?2 AND period = ?3 AND score > ?4"
         " AND score < ?7)"
         " + (SELECT count(*) FROM scores WHERE board = ?1 AND span = ?2 AND period = ?3 AND score = ?4"
         " AND reached < ?5)");
  s.bind(1, board).bind(2, static_cast<int64_t>(span)).bind(3, period).bind(4, at.score).bind(5, at.reached);
  s.bind(6, bandOf(at.score)).bind(7, (bandOf(at.score) + 1) << kBandShift);
  s.step();
  return s.integer(0) + 1;
}

std::vector<Entry> readEntries(Stmt& s) {
  std::vector<Entry> out;
  while (s.step()) out.push_back({0, s.text(0), s.text(1), s.integer(2)});
  return out;
}

}  // namespace

// A read connection borrowed from the pool for one request.
class SqliteStore::Reader {
 public:
  explicit Reader(SqliteStore& store) : store_(store) {
    {
      std::lock_guard lock(store_.poolMutex_);
      if (!store_.readers_.empty()) {
        db_ = std::move(store_.readers_.back());
        store_.readers_.pop_back();
      }
    }
    if (!db_) db_ = store_.openConnection();
  }
  ~Reader() {
    std::lock_guard lock(store_.poolMutex_);
    store_.readers_.push_back(std::move(db_));
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  SqliteConnection& db() { return *db_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<SqliteConnection> db_;
};

// A write waiting in the queue; its thread sleeps until `done`.
struct SqliteStore::Write {
  std::function<void(SqliteConnection&)> apply;
  std::exception_ptr error;
  bool done = false;
};

SqliteStore::SqliteStore(const std::string& file) : file_(file) {
  writer_ = openConnection();
  exec(writer_->db, "PRAGMA journal_mode=WAL");
  exec(writer_->db, kSchema);
  Stmt last(*writer_, "SELECT coalesce(max(reached), 0) FROM scores");
  last.step();
  lastReached_ = last.integer(0);
}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteConnection> SqliteStore::openConnection() const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw StoreError("sqlite: cannot open " + file_ + ": " + why);
  }
  auto c = std::make_unique<SqliteConnection>(db);
  sqlite3_busy_timeout(db, 5000);
  exec(db, "PRAGMA synchronous=FULL");
  return c;
}

// The first writer to find no commit under way leads: it takes every queued write, its own among
// them, commits them together and wakes the others. A writer whose write was not in that group
// leads the next one. The group is bounded by the request threads, one write each.
void SqliteStore::write(std::function<void(SqliteConnection&)> apply) {
  Write mine{std::move(apply), nullptr, false};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&mine);
  while (!mine.done) {
    if (committing_) {
      committed_.wait(lock);
      continue;
    }
    committing_ = true;
    std::vector<Write*> group;
    group.swap(queue_);
    lock.unlock();
    commitGroup(group);
    lock.lock();
    for (Write* w : group) w->done = true;
    committing_ = false;
    committed_.notify_all();
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

// One transaction for the group. Each write runs in a savepoint of its own, so one that fails is
// undone alone and the others still commit; if the commit fails, every write of the group fails.
void SqliteStore::commitGroup(const std::vector<Write*>& group) {
  sqlite3* db = writer_->db;
  try {
    Transaction tx(db);
    for (Write* w : group) {
      exec(db, "SAVEPOINT one_write");
      try {
        w->apply(*writer_);
        exec(db, "RELEASE one_write");
      } catch (...) {
        w->error = std::current_exception();
        // Some errors end the whole transaction: then the group fails as one.
        if (sqlite3_get_autocommit(db)) throw;
        sqlite3_exec(db, "ROLLBACK TO one_write; RELEASE one_write", nullptr, nullptr, nullptr);
      }
    }
    tx.commit();
  } catch (...) {
    for (Write* w : group)
      if (!w->error) w->error = std::current_exception();
  }
}

bool SqliteStore::addPlayer(const std::string& id, const std::string& tokenHash) {
  bool added = false;
  write([&](SqliteConnection& c) {
    Stmt s(c, "INSERT INTO players(id, token_hash) VALUES(?1, ?2) ON CONFLICT(id) DO NOTHING");
    s.bind(1, id).bind(2, tokenHash).step();
    added = sqlite3_changes(c.db) == 1;
  });
  return added;
}

std::optional<std::string> SqliteStore::tokenHash(const std::string& id) {
  Reader r(*this);
  Stmt s(r.db(), "SELECT token_hash FROM players WHERE id = ?1");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

bool SqliteStore::setName(const std::string& id, const std::string& name) {
  bool named = false;
  write([&](SqliteConnection& c) {
    Stmt s(c, "UPDATE players SET name = ?2 WHERE id = ?1");
    s.bind(1, id).bind(2, name).step();
    named = sqlite3_changes(c.db) == 1;
  });
  return named;
}

PostResult SqliteStore::post(const std::string& board, const std::string& id, const std::string& tokenHash,
                             int64_t score, int64_t now, const GainRule& rule) {
  PostResult result;
  write([&](SqliteConnection& c) { result = postIn(c, board, id, tokenHash, score, now, rule); });
  return result;
}

PostResult SqliteStore::postIn(SqliteConnection& c, const std::string& board, const std::string& id,
                               const std::string& tokenHash, int64_t score, int64_t now,
                               const GainRule& rule) {
  {
    Stmt known(c, "SELECT token_hash FROM players WHERE id = ?1");
    if (!known.bind(1, id).step() || !sameInConstantTime(tokenHash, known.text(0)))
      return {PostResult::Status::UnknownPlayer};
  }
  // The player's all-time row holds the best so far, when it was reached, and the last post's time.
  std::optional<Position> allTime;
  {
    Stmt last(c,
              "SELECT score, reached, posted_at FROM scores WHERE board = ?1 AND span = 0 AND period = 0 AND "
              "player = ?2");
    if (last.bind(1, board).bind(2, id).step()) {
      allTime = Position{last.integer(0), last.integer(1)};
      if (score > allTime->score && score - allTime->score > rule.allowedRise(now - last.integer(2)))
        return {PostResult::Status::Implausible, allTime->score};
    }
  }
  const int64_t reached = ++lastReached_;
  for (const Span span : {Span::All, Span::Day, Span::Week}) {
    const int64_t period = periodOf(span, now);
    const std::optional<Position> was = span == Span::All ? allTime : positionOf(c, board, id, span, period);
    if (!was || score > was->score) {
      if (was) countInBand(c, board, span, period, was->score, -1);
      countInBand(c, board, span, period, score, +1);
    }
    // The SET expressions read the row as it was, so `reached` moves only with a new best.
    Stmt up(c,
            "INSERT INTO scores(board, span, period, player, score, reached, posted_at)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(board, span, period, player) DO UPDATE SET"
            " reached = CASE WHEN excluded.score > score THEN excluded.reached ELSE reached END,"
            " score = max(score, excluded.score), posted_at = excluded.posted_at");
    up.bind(1, board).bind(2, static_cast<int64_t>(span)).bind(3, period).bind(4, id);
    up.bind(5, score).bind(6, reached).bind(7, now).step();
  }
  const Position at = !allTime || score > allTime->score ? Position{score, reached} : *allTime;
  return {PostResult::Status::Stored, at.score, rankAt(c, board, Span::All, 0, at)};
}

std::vector<Entry> SqliteStore::top(const std::string& board, Span span, int64_t period, int limit) {
  Reader r(*this);
  Stmt s(r.db(),
         "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player"
         " WHERE s.board = ?1 AND s.span = ?2 AND s.period = ?3 ORDER BY s.score DESC, s.reached LIMIT ?4");
  s.bind(1, board).bind(2, static_cast<int64_t>(span)).bind(3, period).bind(4, static_cast<int64_t>(limit));
  std::vector<Entry> out = readEntries(s);
  for (size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int64_t>(i) + 1;
  return out;
}

std::vector<Entry> SqliteStore::around(const std::string& board, const std::string& id, Span span,
                                       int64_t period, int limit) {
  Reader r(*this);
  const std::optional<Position> at = positionOf(r.db(), board, id, span, period);
  if (!at) return {};
  const int64_t myRank = rankAt(r.db(), board, span, period, *at);
  const auto neighbours = [&](const char* sql) {
    Stmt s(r.db(), sql);
    s.bind(1, board).bind(2, static_cast<int64_t>(span)).bind(3, period).bind(4, at->score);
    s.bind(5, at->reached).bind(6, static_cast<int64_t>(limit - 1));
    return readEntries(s);
  };
  // Nearest first on both sides.
  std::vector<Entry> ahead = neighbours(
      "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player"
      " WHERE s.board = ?1 AND s.span = ?2 AND s.period = ?3 AND (s.score > ?4 OR (s.score = ?4 AND "
      "s.reached < ?5))"
      " ORDER BY s.score ASC, s.reached DESC LIMIT ?6");
  std::vector<Entry> behind = neighbours(
      "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player"
      " WHERE s.board = ?1 AND s.span = ?2 AND s.period = ?3 AND (s.score < ?4 OR (s.score = ?4 AND "
      "s.reached > ?5))"
      " ORDER BY s.score DESC, s.reached ASC LIMIT ?6");
  const size_t others = static_cast<size_t>(limit - 1);
  const size_t wantAhead = std::max(others / 2, others - std::min(others, behind.size()));
  ahead.resize(std::min(ahead.size(), wantAhead));
  behind.resize(std::min(behind.size(), others - ahead.size()));

  std::vector<Entry> out;
  for (size_t i = ahead.size(); i-- > 0;) {
    out.push_back(std::move(ahead[i]));
    out.back().rank = myRank - static_cast<int64_t>(i) - 1;
  }
  Stmt name(r.db(), "SELECT name FROM players WHERE id = ?1");
  name.bind(1, id).step();
  out.push_back({myRank, id, name.text(0), at->score});
  for (size_t i = 0; i < behind.size(); ++i) {
    out.push_back(std::move(behind[i]));
    out.back().rank = myRank + static_cast<int64_t>(i) + 1;
  }
  return out;
}

std::optional<Entry> SqliteStore::rank(const std::string& board, const std::string& id, Span span,
                                       int64_t period) {
  Reader r(*this);
  const std::optional<Position> at = positionOf(r.db(), board, id, span, period);
  if (!at) return std::nullopt;
  return Entry{rankAt(r.db(), board, span, period, *at), id, "", at->score};
}

}  // namespace scores
