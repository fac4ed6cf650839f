// The shared store: one Redis that many servers use at once. Each board, span and period is a
// sorted set whose scores are the players' bests. Equal scores are ordered by who reached them
// first: a member is a sequence number taken when the best was reached, counted down from 2^53 and
// zero-padded, then the player's identifier, so Redis's own order of equal scores (members in
// reverse byte order, for ranks from the top) puts the earliest first. Posts, the best-score rule
// and ranks run inside Redis as Lua scripts, so servers sharing the store agree and nothing reads
// a whole board.
//
// The request threads share one connection: the commands that arrive while one round trip is
// under way wait, and the next of them to go sends them all together as a pipeline, so Redis
// reads and answers many commands per system call rather than one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct redisContext;
struct redisReply;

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
  struct ReplyFree {
    void operator()(redisReply* r) const;
  };
  using Reply = std::unique_ptr<redisReply, ReplyFree>;
  struct Call;

  // Runs the command in the next round trip. `scriptText` is the text of the script that an
  // EVALSHA names, sent in its place when Redis does not know the script. Throws StoreError when
  // Redis cannot answer or answers with an error.
  Reply command(std::vector<std::string> args, const char* scriptText = nullptr);
  redisContext* connect() const;
  // Sends the call in the next round trip and returns once it is answered. The first caller to
  // find no round trip under way takes every waiting call, its own among them, sends them together
  // and wakes the others; a caller whose call was not in that batch leads the next one.
  void send(Call& call);
  void sendBatch(const std::vector<Call*>& batch);

  std::string host_;
  int port_;
  redisContext* connection_ = nullptr;  // only the caller that sends a batch touches it

  std::mutex queueMutex_;
  std::vector<Call*> queue_;  // calls waiting for the next batch, guarded by queueMutex_
  bool sending_ = false;      // guarded by queueMutex_
};

}  // namespace scores
