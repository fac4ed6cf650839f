// The embedded store: one SQLite file in WAL mode with full sync, so that a post the server has
// acknowledged survives a crash of the process or the machine. Writes go through one connection,
// one transaction each; reads take a connection of their own from a small pool, which WAL lets run
// beside the writer.
//
// A rank is 1 + the entries ahead of the player: a higher score, or the same score reached earlier.
// Counting them one by one walks the whole board below the top, so the store also keeps how many
// players each band of 1,024 scores holds (score_bands, changed in the same transaction as the
// score). The rank is then the sum of the higher bands' counts plus a count, over the index (board,
// span, period, score DESC, reached), of the few entries ahead within the player's own band.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct sqlite3;

namespace scores {

// Scores per band: 2^10.
inline constexpr int kBandShift = 10;

class SqliteStore : public Store {
 public:
  // Opens or creates the file; throws StoreError when it is not usable.
  explicit SqliteStore(const std::string& file);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool addPlayer(const std::string& id, const std::string& tokenHash) override;
  std::optional<std::string> tokenHash(const std::string& id) override;
  bool setName(const std::string& id, const std::string& name) override;
  PostResult post(const std::string& board, const std::string& id, int64_t score, int64_t now,
                  const GainRule& rule) override;
  std::vector<Entry> top(const std::string& board, Span span, int64_t period, int limit) override;
  std::vector<Entry> around(const std::string& board, const std::string& id, Span span, int64_t period,
                            int limit) override;
  std::optional<Entry> rank(const std::string& board, const std::string& id, Span span,
                            int64_t period) override;

 private:
  class Reader;
  sqlite3* openConnection() const;

  std::string file_;
  std::mutex writeMutex_;
  sqlite3* writer_ = nullptr;
  int64_t lastReached_ = 0;  // guarded by writeMutex_
  std::mutex poolMutex_;
  std::vector<sqlite3*> readers_;  // idle read connections, guarded by poolMutex_
};

}  // namespace scores
