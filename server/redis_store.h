// The shared store: one Redis that many servers use at once. Each board, span and period is a
// sorted set whose scores are the players' bests. Equal scores are ordered by who reached them
// first: a member is a sequence number taken when the best was reached, counted down from 2^53 and
// zero-padded, then the player's identifier, so Redis's own order of equal scores (members in
// reverse byte order, for ranks from the top) puts the earliest first. Posts, the best-score rule
// and ranks run inside Redis as Lua scripts, so servers sharing the store agree and nothing reads
// a whole board.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct redisContext;

namespace scores {

class RedisStore : public Store {
 public:
  // Checks that Redis answers; throws StoreError when it does not.
  RedisStore(std::string host, int port);
  ~RedisStore() override;
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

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
  class Connection;
  redisContext* connect() const;

  std::string host_;
  int port_;
  std::mutex poolMutex_;
  std::vector<redisContext*> idle_;  // guarded by poolMutex_
};

}  // namespace scores
