/*
 * Keeps typed settings, an int, a float or a text per key, in one SQLite table. The constructor
 * opens the file, waits while it is locked, falls back to reading only, or moves an unusable file
 * aside and starts afresh. Reads inside a batch come from a snapshot of all rows, other reads from
 * prepared statements. Writes skip values the file already holds and otherwise upsert, alone or in
 * a transaction that ends with the outermost Transaction object. An optional journal records each
 * write before it starts and once it is done.
 */
#include "host/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "host/log.h"
#include "host/sqlite_file.h"

namespace host {

namespace fs = std::filesystem;

namespace {
const char* const kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value";
// Indexed by Query, so the order here must match its enumerators. The typed reads filter on both
// kind and SQLite type, so a value stored as another kind gives no row and the caller's fallback
// is returned.
const char* const kQueries[] = {
    "SELECT 1 FROM settings WHERE key=?1",
    "SELECT kind FROM settings WHERE key=?1",
    "SELECT value FROM settings WHERE key=?1 AND kind=1 AND typeof(value)='integer'",
    "SELECT value FROM settings WHERE key=?1 AND kind=2 AND typeof(value) IN ('real','integer')",
    "SELECT value FROM settings WHERE key=?1 AND kind=3 AND typeof(value)='text'",
    "SELECT kind, value FROM settings WHERE key=?1",
    kUpsert,
    "SELECT key, kind, value FROM settings",
    "PRAGMA data_version",
};
}  // namespace

// A prepared statement lent for one query: reset and unbound when the query ends, so that it holds
// no read lock between queries.
class SettingsStore::Use {
 public:
  explicit Use(sqlite3_stmt* s) : stmt(s) {}
  ~Use() {
    if (!stmt) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
  void bind(int index, const std::string& text) const {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

  sqlite3_stmt* const stmt;
};

// Prepares a statement on its first use and keeps it in prepared_ until close(). Without a
// connection, or when preparing fails, the Use is empty and the next call tries again. Two live
// Uses of one Query would share a single statement, and the first to end would reset the other.
SettingsStore::Use SettingsStore::query(Query q) {
  sqlite3_stmt*& s = prepared_[q];
  if (!s && db_ &&
      sqlite3_prepare_v3(db_, kQueries[q], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
    s = nullptr;
  return Use(s);
}

// Statements are finalized before the connection goes, since sqlite3_close_v2 puts off the real
// close while any remain. The snapshot goes too: its data version can only be compared on the
// connection that read it. Calling this again with nothing open does nothing.
void SettingsStore::close() {
  snapshot_.clear();
  snapshotLoaded_ = false;
  for (sqlite3_stmt*& s : prepared_) {
    sqlite3_finalize(s);
    s = nullptr;
  }
  closeStoreFile(db_);
  db_ = nullptr;
}

SettingsStore::SettingsStore(const std::string& file, Log* log) : log_(log ? log : &ownLog_), file_(file) {
  if (const char* j = std::getenv("TREMOR_STORE_JOURNAL"); j && *j)
    journalFd_ = ::open(j, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  std::error_code ec;
  // Asked before opening, because SQLite would report a folder as a file it cannot open, and that
  // result does not lead to moving it aside.
  if (file_ != ":memory:" && fs::is_directory(file_, ec)) {
    moveAsideAndRecreate("a folder stands in its place");
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  bool toldWaiting = false;
  // Only Busy comes round again; the other results return. There is no limit on the wait, so the
  // constructor lasts as long as another process keeps the file locked.
  for (;;) {
    Opened opened = open(Mode::ReadWrite);
    std::string cannotWrite;
    // CannotWrite with a connection still open comes from the write probe at the end of open(),
    // and that connection can already serve reads. Only a closed one needs the read-only attempts.
    if (opened.result == OpenResult::CannotWrite && !db_) {
      // Read what is stored through a read-only connection; without a folder to keep its WAL index
      // in, a read-only file is read as it stands.
      cannotWrite = opened.why;
      opened = open(Mode::ReadOnly);
      if (opened.result == OpenResult::CannotRead) opened = open(Mode::Immutable);
      // A fallback that works is still reported as CannotWrite with the first reason, so the log
      // tells why changes are not saved. Any other result stands: a damaged file is moved aside, a
      // locked one waited for.
      if (opened.result == OpenResult::Ok) opened = {OpenResult::CannotWrite, cannotWrite};
    }
    switch (opened.result) {
      case OpenResult::Ok:
        return;
      case OpenResult::NotOurs:
        moveAsideAndRecreate(opened.why);
        return;
      case OpenResult::CannotWrite:
        unwritable_ = opened.why;
        log_->write("settings store " + file_ + " cannot be written (" + opened.why +
                    "): play goes on with what it holds, and changes will not be saved");
        return;
      case OpenResult::CannotRead:
        close();
        unwritable_ = opened.why;
        log_->write("settings store " + file_ + " cannot be read (" + opened.why +
                    "): play goes on without it, and changes will not be saved");
        return;
      case OpenResult::Busy:
        break;
    }
    close();
    if (!toldWaiting && std::chrono::steady_clock::now() - started >= std::chrono::seconds(1)) {
      log_->write("settings store " + file_ + " is locked by another process: waiting until it can be read");
      toldWaiting = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

SettingsStore::~SettingsStore() {
  close();
  if (journalFd_ >= 0) ::close(journalFd_);
}

namespace {
// Two digits for each byte, so keys and values with spaces or line breaks cannot split a journal
// line. An empty string becomes "-" to keep its field from vanishing.
std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}
}  // namespace

// Phase B goes out before a write and D once it is done, so a B without its D marks a write that
// was not completed. For key "hp", kind 1 and value "7" the line is "B 6870 1 37".
void SettingsStore::journal(char phase, const std::string& key, Kind kind, const std::string& value) const {
  if (journalFd_ < 0) return;
  const std::string line = std::string(1, phase) + " " + hex(key) + " " +
                           std::to_string(static_cast<int>(kind)) + " " + hex(value) + "\n";
  // One write(2) per line: once it returns the line is the kernel's, whatever happens to us next.
  if (::write(journalFd_, line.data(), line.size()) < 0) return;
}

namespace {
// A path as a URI's path, for opening a file with URI parameters.
std::string uriPath(const std::string& file) {
  std::string out = "file:";
  for (unsigned char c : file) {
    // In a URI '?' starts the parameters, '#' the fragment and '%' an escape, so these are escaped
    // along with control and non-ASCII bytes: "a?b" becomes "file:a%3Fb".
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

const std::vector<TableShape>& settingsShape() {
  // Has to agree with the CREATE TABLE in open(): a column added only there would make the next
  // start take the store for a foreign file and move it aside.
  static const std::vector<TableShape> shape = {{"settings", {"key", "kind", "value"}, {"key"}}};
  return shape;
}
}  // namespace

// Opens the file, checks it, creates the table if it is absent and probes for writing. Besides Ok,
// db_ can stay open after two results: NotOurs from the damage and schema checks, where
// moveAsideAndRecreate closes it, and CannotWrite from the probe, where it goes on serving reads.
SettingsStore::Opened SettingsStore::open(Mode mode) {
  close();
  readOnly_ = mode != Mode::ReadWrite;
  const auto failure = [&](int code, const std::string& why) -> Opened {
    if (notADatabase(code)) return {OpenResult::NotOurs, why};
    // Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // masks to 5, which is SQLITE_BUSY.
    code &= 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return {OpenResult::Busy, why};
    return {readOnly_ ? OpenResult::CannotRead : OpenResult::CannotWrite, why};
  };
  // The failure of the last call, with the connection closed unless `keep`.
  const auto failed = [&](bool keep = false) {
    // The message, system error and code are all read from the connection, so they are collected
    // before close() drops it.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    if (const int e = db_ ? sqlite3_system_errno(db_) : 0) why += std::string(": ") + std::strerror(e);
    const Opened f = failure(db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM, why);
    if (!keep) close();
    return f;
  };
  int rc;
  // The parameter is only understood in URI form; with a plain name, "?immutable=1" would be part
  // of the file name. Immutable makes SQLite skip locks and change detection.
  if (mode == Mode::Immutable)
    rc = openStoreFile(uriPath(file_) + "?immutable=1", &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  else
    rc = openStoreFile(file_, &db_,
                       readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (rc != SQLITE_OK) return failed();
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 250);
  // WAL with full sync: a write that returned survives a crash of the process or the machine.
  if (!readOnly_ && sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                                 nullptr) != SQLITE_OK)
    return failed();
  {
    // failed() can close the connection while this statement is still alive. sqlite3_close_v2
    // allows that and finishes the close when the statement is finalized at the end of the block.
    Statement check(db_, "PRAGMA quick_check");
    if (!check || sqlite3_step(check.stmt) != SQLITE_ROW) return failed();
    const std::string result = check.column(0);
    if (result != "ok") return {OpenResult::NotOurs, "it is damaged: " + result};
  }
  int code = SQLITE_OK;
  const std::string mismatch = schemaMismatch(db_, settingsShape(), code);
  // Tested before the mismatch text, which in this case is SQLite's message; treating it as a
  // mismatch would move aside a file that is merely locked.
  if (code != SQLITE_OK) {
    close();
    return failure(code, mismatch);
  }
  if (!mismatch.empty()) return {OpenResult::NotOurs, mismatch};
  // A read-only connection cannot create the table. If it is absent, the queries fail to prepare
  // and the getters return their fallbacks.
  if (readOnly_) return {OpenResult::Ok, ""};
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                   "NOT NULL, value) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed();
  // Whether a write can be made at all (a read-only file or WAL index, a full disk): found now, so
  // that the reason is told once at the start. A lock held by another writer is no such reason.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else if (const Opened f = failed(true); f.result == OpenResult::CannotWrite) {
    return f;  // the connection stays open for reads
  }
  return {OpenResult::Ok, ""};
}

// The connection is closed first, so that nothing holds the old file when it is renamed. If no
// usable store comes out of this, db_ stays null: getters return fallbacks and writes are refused
// with a log line.
void SettingsStore::moveAsideAndRecreate(const std::string& why) {
  close();
  const std::string aside = asideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  noteStoreFileChange();
  if (ec) {
    unwritable_ = why;
    log_->write("settings store " + file_ + " is unusable (" + why + ") and cannot be moved aside (" +
                ec.message() + "); progress will not be saved this run");
    return;
  }
  // These belong to the old database. Moved under matching names, the WAL keeps its commits with
  // the file set aside, and the fresh store does not meet it. Either may be absent, so errors here
  // are ignored.
  for (const char* suffix : {"-wal", "-shm"}) fs::rename(file_ + suffix, aside + suffix, ec);
  if (open(Mode::ReadWrite).result == OpenResult::Ok) {
    log_->write("settings store " + file_ + " was unusable (" + why + "); moved it to " + aside +
                " and started a fresh store");
  } else {
    log_->write("settings store " + file_ + " is unusable (" + why + "); moved it to " + aside +
                ", and no fresh store could be made; progress will not be saved this run");
    close();
  }
}

// True for a row of any kind, even one kindOf does not recognise. `answered` separates a batch
// that knows there is no such row from one that could not tell.
bool SettingsStore::hasKey(const std::string& key) {
  bool answered = false;
  const Row* row = batchRow(key, answered);
  if (answered) return row != nullptr;
  const Use s = query(HasKey);
  if (!s) return false;
  s.bind(1, key);
  return sqlite3_step(s.stmt) == SQLITE_ROW;
}

std::optional<SettingsStore::Kind> SettingsStore::kindOf(const std::string& key) {
  bool answered = false;
  if (const Row* row = batchRow(key, answered); answered) {
    if (!row || row->kind < 1 || row->kind > 3) return std::nullopt;
    return static_cast<Kind>(row->kind);
  }
  const Use s = query(KindOf);
  if (!s) return std::nullopt;
  s.bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  const int k = sqlite3_column_int(s.stmt, 0);
  if (k < 1 || k > 3) return std::nullopt;
  return static_cast<Kind>(k);
}

int SettingsStore::getInt(const std::string& key, int fallback) {
  bool answered = false;
  if (const Row* row = batchRow(key, answered); answered) {
    if (!row || row->kind != 1 || row->type != SQLITE_INTEGER || row->integer < INT32_MIN ||
        row->integer > INT32_MAX)
      return fallback;
    return static_cast<int>(row->integer);
  }
  const Use s = query(GetInt);
  if (!s) return fallback;
  s.bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return fallback;
  const sqlite3_int64 v = sqlite3_column_int64(s.stmt, 0);
  // SQLite integers have 64 bits. A stored 2147483648 gives the fallback here instead of wrapping
  // to a negative number.
  if (v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<int>(v);
}

float SettingsStore::getFloat(const std::string& key, float fallback) {
  bool answered = false;
  if (const Row* row = batchRow(key, answered); answered) {
    // Integer storage is accepted as in the GetFloat query; `real` was filled by
    // sqlite3_column_double, so a stored 3 is read as 3.0.
    if (!row || row->kind != 2 || (row->type != SQLITE_FLOAT && row->type != SQLITE_INTEGER)) return fallback;
    return static_cast<float>(row->real);
  }
  const Use s = query(GetFloat);
  if (!s) return fallback;
  s.bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return fallback;
  return static_cast<float>(sqlite3_column_double(s.stmt, 0));
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) {
  bool answered = false;
  if (const Row* row = batchRow(key, answered); answered)
    return row && row->kind == 3 && row->type == SQLITE_TEXT ? row->text : fallback;
  const Use s = query(GetText);
  if (!s) return fallback;
  s.bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return fallback;
  if (sqlite3_column_type(s.stmt, 0) == SQLITE_NULL) return fallback;
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
  return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0))) : fallback;
}

// `value` must point to an int, a float or a std::string, as `kind` says; the casts below rely on
// it. True means stored, or already there. Inside a transaction that is not yet final, since the
// commit can still fail and undo it.
bool SettingsStore::write(const std::string& key, Kind kind, const void* value) {
  if (!db_ || readOnly_) {
    log_->write("settings store " + file_ + " cannot be written (" +
                (unwritable_.empty() ? "not open" : unwritable_) + "): " + key + " was not saved");
    return false;
  }
  std::string shown;
  switch (kind) {
    case Kind::Int:
      shown = std::to_string(*static_cast<const int*>(value));
      break;
    case Kind::Float: {
      char buf[32];
      // Nine significant digits are enough to tell any two floats apart: 0.1f is shown as
      // 0.100000001.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*static_cast<const float*>(value)));
      shown = buf;
      break;
    }
    case Kind::Text:
      shown = *static_cast<const std::string*>(value);
      break;
  }
  journal('B', key, kind, shown);
  // Within a transaction the D line waits in pendingJournal_ until COMMIT succeeds, because a
  // rollback would make it untrue.
  const auto done = [&] {
    if (inTransaction_)
      pendingJournal_.push_back({key, kind, shown});
    else
      journal('D', key, kind, shown);
  };
  // Writing back what the file holds already (creation steps often do) needs no transaction and no
  // sync. Only the file tells: the rows a batch read may be older than another process's write.
  snapshotChecked_ = false;
  // With snapshotChecked_ cleared above, the next read in a batch compares data versions again
  // before it relies on the snapshot.
  if (holds(key, kind, value)) {
    done();
    return true;
  }
  // Only a lock is worth another try, and each try may itself wait for the 250 ms busy timeout.
  // Other failures leave the loop at once and are logged below.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Use s = query(Upsert);
    if (!s) break;
    s.bind(1, key);
    sqlite3_bind_int(s.stmt, 2, static_cast<int>(kind));
    switch (kind) {
      case Kind::Int:
        sqlite3_bind_int(s.stmt, 3, *static_cast<const int*>(value));
        break;
      case Kind::Float:
        sqlite3_bind_double(s.stmt, 3, *static_cast<const float*>(value));
        break;
      case Kind::Text: {
        s.bind(3, *static_cast<const std::string*>(value));
        break;
      }
    }
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) {
      done();
      if (snapshotLoaded_) remember(key, kind, value);
      return true;
    }
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) break;
  }
  std::string why = sqlite3_errmsg(db_);
  if (const int e = sqlite3_system_errno(db_)) why += std::string(": ") + std::strerror(e);
  log_->write("settings store " + file_ + " write failed for " + key + ": " + why);
  return false;
}

SettingsStore::Transaction::Transaction(SettingsStore& store)
    : store_(store), exceptions_(std::uncaught_exceptions()) {
  // Transactions nest by counting: only the first begins and only the last to end commits or rolls
  // back.
  if (store_.transactions_++ == 0) store_.begin();
}

SettingsStore::Transaction::~Transaction() {
  // More uncaught exceptions than at construction means the scope is being left by a throw, so the
  // changes are rolled back. Comparing counts lets a Transaction made during unwinding commit: it
  // starts at 1 and ends at 1. Only the outermost one decides, so an exception caught inside it
  // undoes nothing.
  if (--store_.transactions_ == 0) store_.commit(std::uncaught_exceptions() <= exceptions_);
}

void SettingsStore::begin() {
  if (!db_ || readOnly_) return;
  for (int attempt = 0; attempt < 3 && !inTransaction_; ++attempt)
    inTransaction_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Without the write lock each write goes on its own, and reports for itself if it cannot be made.
  if (!inTransaction_)
    log_->write(std::string("settings store could not start a transaction: ") + sqlite3_errmsg(db_));
}

void SettingsStore::commit(bool keep) {
  if (!inTransaction_) return;
  inTransaction_ = false;
  std::vector<PendingWrite> written;
  // Takes the waiting lines out whichever way this ends, so that those of a rolled-back
  // transaction never reach a later commit.
  written.swap(pendingJournal_);
  if (keep && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    for (const PendingWrite& w : written) journal('D', w.key, w.kind, w.value);
    return;
  }
  if (keep) log_->write("settings store " + file_ + " could not save a change: " + sqlite3_errmsg(db_));
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // remember() may have put values into the snapshot that the rollback has just undone, and the
  // data version would not show it, so the rows have to be read again.
  snapshot_.clear();
  snapshotLoaded_ = false;
}

// The kind and value columns of a statement's row, at `first` and the one after it.
SettingsStore::Row SettingsStore::rowAt(sqlite3_stmt* stmt, int first) {
  // The type must be asked before the value is read in other forms, as a conversion can leave it
  // undefined. Braced initializers run left to right, which keeps that order.
  Row row{sqlite3_column_int(stmt, first),
          sqlite3_column_type(stmt, first + 1),
          sqlite3_column_int64(stmt, first + 1),
          sqlite3_column_double(stmt, first + 1),
          {}};
  if (row.type == SQLITE_TEXT) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first + 1));
    if (t) row.text.assign(t, static_cast<size_t>(sqlite3_column_bytes(stmt, first + 1)));
  }
  return row;
}

// Whether a row holds exactly what a write would leave: the same kind, SQLite type and bits (0 and
// -0 differ; NaN is stored as NULL, so it is always written).
bool SettingsStore::sameAs(const Row& row, Kind kind, const void* value) {
  if (row.kind != static_cast<int>(kind)) return false;
  switch (kind) {
    case Kind::Int:
      return row.type == SQLITE_INTEGER && row.integer == *static_cast<const int*>(value);
    case Kind::Float: {
      if (row.type != SQLITE_FLOAT) return false;
      // Widening a float to double is exact and is also what binding it does, so comparing the
      // bytes compares with what a write would store.
      const double wanted = *static_cast<const float*>(value);
      return std::memcmp(&row.real, &wanted, sizeof wanted) == 0;
    }
    case Kind::Text:
      return row.type == SQLITE_TEXT && row.text == *static_cast<const std::string*>(value);
  }
  return false;
}

bool SettingsStore::holds(const std::string& key, Kind kind, const void* value) {
  const Use s = query(Current);
  if (!s) return false;
  s.bind(1, key);
  return sqlite3_step(s.stmt) == SQLITE_ROW && sameAs(rowAt(s.stmt, 0), kind, value);
}

bool SettingsStore::dataVersion(int64_t& version) {
  const Use s = query(DataVersion);
  if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) return false;
  version = sqlite3_column_int64(s.stmt, 0);
  return true;
}

// Reads every row and the data version they go with, in one read transaction.
bool SettingsStore::loadSnapshot() {
  snapshot_.clear();
  snapshotLoaded_ = false;
  // SQLite does not nest BEGIN, so inside an open Transaction this fails, the snapshot stays empty
  // and batch reads ask the file.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  const bool loaded = readRows();
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return loaded;
}

bool SettingsStore::readRows() {
  // Starts as an error so that a statement that could not be prepared is not taken for an empty
  // table.
  int rc = SQLITE_ERROR;
  if (const Use s = query(AllRows)) {
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
      if (!key) continue;
      snapshot_.emplace(std::string(key, static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0))),
                        rowAt(s.stmt, 1));
    }
  }
  if (rc != SQLITE_DONE || !dataVersion(snapshotVersion_)) {
    snapshot_.clear();
    return false;
  }
  snapshotLoaded_ = true;
  return true;
}

// This connection's own write leaves its data version where it was: the rows read stay current
// once the value written is in them.
void SettingsStore::remember(const std::string& key, Kind kind, const void* value) {
  // Adds the row if the key is new. All fields are set to what reading it back would give: an int
  // 5 also has real 5.0, a float 2.5 also has integer 2.
  Row& row = snapshot_[key];
  row.kind = static_cast<int>(kind);
  row.text.clear();
  switch (kind) {
    case Kind::Int:
      row.type = SQLITE_INTEGER;
      row.integer = *static_cast<const int*>(value);
      row.real = static_cast<double>(row.integer);
      break;
    case Kind::Float:
      row.type = SQLITE_FLOAT;
      row.real = *static_cast<const float*>(value);
      row.integer = static_cast<int64_t>(row.real);
      break;
    case Kind::Text:
      row.type = SQLITE_TEXT;
      row.text = *static_cast<const std::string*>(value);
      row.integer = 0;
      row.real = 0;
      break;
  }
}

// In a batch: the row of `key` (null when there is none), with `answered` set. Outside a batch, or
// when the rows cannot be read, `answered` stays false and the caller asks the file.
const SettingsStore::Row* SettingsStore::batchRow(const std::string& key, bool& answered) {
  if (batches_ == 0 || !db_) return nullptr;
  if (!snapshotChecked_) {
    int64_t version = 0;
    // The version is compared once until snapshotChecked_ is cleared, so further reads cost only a
    // map lookup. A failed load is not repeated either; the reads go to the file meanwhile.
    if (!snapshotLoaded_ || !dataVersion(version) || version != snapshotVersion_) loadSnapshot();
    snapshotChecked_ = true;
  }
  if (!snapshotLoaded_) return nullptr;
  answered = true;
  const auto it = snapshot_.find(key);
  // Points into snapshot_, so it is good only until the rows are next cleared or reloaded; the
  // getters copy what they need at once.
  return it == snapshot_.end() ? nullptr : &it->second;
}

bool SettingsStore::setInt(const std::string& key, int value) {
  return write(key, Kind::Int, &value);
}
bool SettingsStore::setFloat(const std::string& key, float value) {
  return write(key, Kind::Float, &value);
}
bool SettingsStore::setString(const std::string& key, const std::string& value) {
  return write(key, Kind::Text, &value);
}

bool SettingsStore::deleteAll() {
  if (!db_) return false;
  // This connection's own delete does not move its data version, so a snapshot kept here would go
  // on answering with the erased rows.
  snapshot_.clear();
  snapshotLoaded_ = false;
  if (sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  log_->write(std::string("settings store erase failed: ") + sqlite3_errmsg(db_));
  return false;
}

}  // namespace host
