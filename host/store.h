// The settings store: one SQLite row per key with its kind (int, float, text). Reads of a missing
// key, or of a key of another kind, give the fallback. Writes are durable when they return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class SettingsStore {
 public:
  enum class Kind { Int = 1, Float = 2, Text = 3 };

  // Opens or creates the store at `file`. A file that is not a usable store is moved aside under a
  // timestamped name and a fresh one started, with one log line naming both files.
  explicit SettingsStore(const std::string& file);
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

  // While one lives, the store's reads share one read transaction, so that a scene's creation
  // steps, which read dozens of keys, take the file's locks once, and are answered from one read of
  // every row. They see the store as it was at the first of them. A write ends the shared read
  // first (unless the rows read hold its value already), and is durable when it returns as ever;
  // the reads after it share another, which reads the rows again only if another connection
  // changed them in between.
  class ReadBatch {
   public:
    explicit ReadBatch(SettingsStore& store) : store_(store) { ++store_.batches_; }
    ~ReadBatch() {
      if (--store_.batches_ == 0) store_.endSharedRead();
    }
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
  void beginSharedRead();  // within a batch, opens its read transaction if none is open
  void endSharedRead();

  // The rows as the batch's reads see them: read by the first batch, and again by a later one only
  // when another connection has changed the file since (SQLite's data version tells).
  struct Row {
    int kind;
    int type;  // SQLite's type of the value
    int64_t integer;
    double real;
    std::string text;
  };
  const Row* batchRow(const std::string& key, bool& answered);
  bool loadSnapshot();
  bool dataVersion(int64_t& version);
  void remember(const std::string& key, Kind kind, const void* value);
  bool snapshotHolds(const std::string& key, Kind kind, const void* value) const;
  std::unordered_map<std::string, Row> snapshot_;
  bool snapshotLoaded_ = false;
  bool snapshotChecked_ = false;  // in this shared read
  int64_t snapshotVersion_ = 0;

  std::string file_;
  sqlite3* db_ = nullptr;
  std::array<sqlite3_stmt*, QueryCount> prepared_{};
  int journalFd_ = -1;
  bool readOnly_ = false;
  int batches_ = 0;
  bool sharedRead_ = false;  // a batch's read transaction is open
};

}  // namespace host
