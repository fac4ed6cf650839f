// The embedded store: one SQLite file in WAL mode with full sync, so that a post the server has
// acknowledged survives a crash of the process or the machine. Writes go through one connection in
// group commits: the writes that arrive while a commit is under way wait, and the next of them to
// run commits them all in one transaction, so many posts share one fsync. Each write is answered
// only after the commit that holds it is on disk. Reads take a connection of their own from a small
// pool, which WAL lets run beside the writer. Every connection keeps its prepared statements.
//
// A rank is 1 + the entries ahead of the player: a higher score, or the same score reached earlier.
// Counting them one by one walks the whole board below the top, so the store also keeps how many
// players each band of 1,024 scores holds (score_bands, changed in the same transaction as the
// score). The rank is then the sum of the higher bands' counts plus a count, over the index (board,
// span, period, score DESC, reached), of the few entries ahead within the player's own band.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

namespace scores {

class SqliteConnection;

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
  PostResult post(const std::string& board, const std::string& id, const std::string& tokenHash,
                  int64_t score, int64_t now, const GainRule& rule) override;
  std::vector<Entry> top(const std::string& board, Span span, int64_t period, int limit) override;
  std::vector<Entry> around(const std::string& board, const std::string& id, Span span, int64_t period,
                            int limit) override;
  std::optional<Entry> rank(const std::string& board, const std::string& id, Span span,
                            int64_t period) override;

 private:
  class Reader;
  struct Write;
  std::unique_ptr<SqliteConnection> openConnection() const;
  // Runs `apply` on the write connection in the next group commit and returns once that commit is
  // durable; rethrows what `apply` or the commit threw.
  void write(std::function<void(SqliteConnection&)> apply);
  void commitGroup(const std::vector<Write*>& group);
  PostResult postIn(SqliteConnection& c, const std::string& board, const std::string& id,
                    const std::string& tokenHash, int64_t score, int64_t now, const GainRule& rule);

  std::string file_;
  // Only the thread that runs a group commit touches these two.
  std::unique_ptr<SqliteConnection> writer_;
  int64_t lastReached_ = 0;

  std::mutex queueMutex_;
  std::condition_variable committed_;
  std::vector<Write*> queue_;  // writes waiting for the next group, guarded by queueMutex_
  bool committing_ = false;    // guarded by queueMutex_

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<SqliteConnection>> readers_;  // idle read connections, guarded by poolMutex_
};

}  // namespace scores
