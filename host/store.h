// The settings store: one SQLite row per key with its kind (int, float, text). Reads of a missing
// key, or of a key of another kind, give the fallback. Writes are durable when they return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class SettingsStore {
 public:
  enum class Kind { Int = 1, Float = 2, Text = 3 };

  // Opens or creates the store at `file`; an absent or empty file is a new store. Only a file that
  // SQLite calls not a database or damaged, or whose schema is not ours, is moved aside under a
  // timestamped name and a fresh one started, with one log line naming both files and the reason.
  // While another process's lock keeps the file from being read, it waits (saying so after a
  // second), so that nothing is written over values it could not read. A store that can be read
  // but not written (permissions, a full disk, I/O errors) is read, and each write reports why.
  // It logs to `log`, or else to a log of its own.
  explicit SettingsStore(const std::string& file, Log* log = nullptr);
  Log& log() const { return *log_; }
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool hasKey(const std::string& key);
  int getInt(const std::string& key, int fallback = 0);
  float getFloat(const std::string& key, float fallback = 0);
  std::string getString(const std::string& key, const std::string& fallback = "");
  std::optional<Kind> kindOf(const std::string& key);
  // Each returns false (and logs) when the write could not be made durable.
  bool setInt(const std::string& key, int value);
  bool setFloat(const std::string& key, float value);
  bool setString(const std::string& key, const std::string& value);
  bool deleteAll();

  // While one lives, the store's reads are answered from one read of every row, so that a scene's
  // creation steps, which read dozens of keys, do not each go to the file. The rows are read again
  // by a batch's first read only if another connection has changed the file since they were read
  // (SQLite's data version tells), and so by the first read after a write: the reads of a batch see
  // the store as it was at the first of them, or at its last write. A write in a batch of what the
  // file holds already writes nothing; any other is durable when it returns, as ever.
  class ReadBatch {
   public:
    explicit ReadBatch(SettingsStore& store) : store_(store) {
      if (store_.batches_++ == 0) store_.snapshotChecked_ = false;
    }
    ~ReadBatch() { --store_.batches_; }
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

   private:
    SettingsStore& store_;
  };

  // What one action pays and buys: the writes made while one lives are stored together or not at
  // all. They are durable when it ends (it commits; unwinding from an exception rolls back).
  class Transaction {
   public:
    explicit Transaction(SettingsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    SettingsStore& store_;
    int exceptions_;
  };

  const std::string& file() const { return file_; }
  bool usable() const { return db_ != nullptr; }

 private:
  enum class OpenResult { Ok, Busy, NotOurs, CannotWrite, CannotRead };
  enum class Mode { ReadWrite, ReadOnly, Immutable };
  struct Opened {
    OpenResult result;
    std::string why;
  };
  Opened open(Mode mode);
  void begin();
  void commit(bool keep);
  void moveAsideAndRecreate(const std::string& why);
  bool write(const std::string& key, Kind kind, const void* value);
  bool holds(const std::string& key, Kind kind, const void* value);

  // With TREMOR_STORE_JOURNAL set, each write is noted before it starts and after it returns, so a
  // crash test can tell which writes had returned when the process was killed.
  void journal(char phase, const std::string& key, Kind kind, const std::string& value) const;

  // The store's statements, prepared once per open database (a scene's creation reads dozens of keys).
  enum Query { HasKey, KindOf, GetInt, GetFloat, GetText, Current, Upsert, AllRows, DataVersion, QueryCount };
  class Use;
  Use query(Query q);
  void close();

  // The rows as the batches' reads see them, kept between batches: this connection's writes are
  // remembered in them, which leave its data version where it was.
  struct Row {
    int kind;
    int type;  // SQLite's type of the value
    int64_t integer;
    double real;
    std::string text;
  };
  const Row* batchRow(const std::string& key, bool& answered);
  bool loadSnapshot();
  bool readRows();
  bool dataVersion(int64_t& version);
  void remember(const std::string& key, Kind kind, const void* value);
  static Row rowAt(sqlite3_stmt* stmt, int first);
  static bool sameAs(const Row& row, Kind kind, const void* value);
  std::unordered_map<std::string, Row> snapshot_;
  bool snapshotLoaded_ = false;
  bool snapshotChecked_ = false;  // against the file, in this batch since its start or last write
  int64_t snapshotVersion_ = 0;

  Log ownLog_;
  Log* log_;
  std::string file_;
  sqlite3* db_ = nullptr;
  std::array<sqlite3_stmt*, QueryCount> prepared_{};
  int journalFd_ = -1;
  bool readOnly_ = false;
  std::string unwritable_;  // why writes cannot be made, as found at open
  int batches_ = 0;
  int transactions_ = 0;
  bool inTransaction_ = false;
  struct PendingWrite {
    std::string key;
    Kind kind;
    std::string value;
  };
  std::vector<PendingWrite> pendingJournal_;  // a transaction's writes, noted as returned when it commits
};

}  // namespace host
