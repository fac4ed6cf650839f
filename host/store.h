// The settings store: one SQLite row per key with its kind (int, float, text). Reads of a missing
// key, or of a key of another kind, give the fallback. Writes are durable when they return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class SettingsStore {
 public:
  enum class Kind { Int = 1, Float = 2, Text = 3 };

  // Opens or creates the store at `file`. A file that is not a usable store is moved aside under a
  // timestamped name and a fresh one started, with one log line naming both files.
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
  // rows hold already writes nothing; any other is durable when it returns, as ever.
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

  const std::string& file() const { return file_; }
  bool usable() const { return db_ != nullptr; }

 private:
  enum class OpenResult { Ok, Busy, Unusable };
  OpenResult open(bool readOnly);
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
  bool snapshotHolds(const std::string& key, Kind kind, const void* value) const;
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
  int batches_ = 0;
};

}  // namespace host
