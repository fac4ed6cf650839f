#include "server/redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>

namespace scores {

namespace {

// Keys: "tremor:player:ID" (hash: token, name, and on each board "best:BOARD" -> "BEST TIME" of the
// last post and "member:BOARD:SPAN:PERIOD" -> "SCORE MEMBER", the player's best in that board's set
// and its member there), "tremor:board:BOARD:SPAN:PERIOD" (sorted set of members), "tremor:seq"
// (the order in which bests were reached). What a post reads and writes of the player is in the
// player's own small hash: one HMGET and one HSET, never a look-up in a hash as large as the board,
// and with the score beside the member, no ZSCORE either.
std::string boardKey(const std::string& board, Span span, int64_t period) {
  return "tremor:board:" + board + ":" + std::to_string(static_cast<int>(span)) + ":" +
         std::to_string(period);
}
std::string memberField(const std::string& board, Span span, int64_t period) {
  return "member:" + board + ":" + std::to_string(static_cast<int>(span)) + ":" + std::to_string(period);
}
std::string playerKey(const std::string& id) {
  return "tremor:player:" + id;
}

// Every call to Redis from a script costs more than the command itself (its arguments and answer
// are converted both ways), so the scripts make as few as they can, and pass numbers on as the
// strings they came in as rather than formatting them again.
//
// KEYS: player, seq, then the boards of all, day and week.
// ARGV: id, score, now, gain per quake, least seconds per quake, the presented token's hash, the
// player's best field, then its member fields of all, day and week.
// Answers {0} unknown player or not its token, {1, best} implausible, {2, best, rank} stored.
// The token check compares the SHA-1 digests of the stored and the presented hash: Lua compares
// strings by identity, and the only bytes a timing could tell of are the digest's, which give
// nothing of the stored hash away.
constexpr const char* kPost = R"lua(
local score, now = tonumber(ARGV[2]), tonumber(ARGV[3])
local mine = redis.call('HMGET', KEYS[1], 'token', ARGV[7], ARGV[8], ARGV[9], ARGV[10])
if not mine[1] or redis.sha1hex(mine[1]) ~= redis.sha1hex(ARGV[6]) then return {0} end
local best = ARGV[2]
local last = mine[2]
if last then
  local space = string.find(last, ' ', 1, true)
  local was = tonumber(string.sub(last, 1, space - 1))
  if score > was then
    local quakes = 1 + math.floor(math.max(0, now - tonumber(string.sub(last, space + 1))) / tonumber(ARGV[5]))
    if score - was > quakes * tonumber(ARGV[4]) then return {1, was} end
  else
    best = string.sub(last, 1, space - 1)
  end
end
-- The spans this score is a new best in; the member each span keeps otherwise.
local kept, rising = {}, false
for s = 1, 3 do
  local old = mine[2 + s]
  if old then
    local space = string.find(old, ' ', 1, true)
    if score > tonumber(string.sub(old, 1, space - 1)) then
      redis.call('ZREM', KEYS[2 + s], string.sub(old, space + 1))
      rising = true
    else
      kept[s] = string.sub(old, space + 1)
    end
  else
    rising = true
  end
end
local fields = {ARGV[7], best .. ' ' .. ARGV[3]}
if rising then
  local seq = redis.call('INCR', KEYS[2])
  local member = string.format('%016d', 9007199254740992 - seq) .. ':' .. ARGV[1]
  local entry = ARGV[2] .. ' ' .. member
  for s = 1, 3 do
    if not kept[s] then
      redis.call('ZADD', KEYS[2 + s], ARGV[2], member)
      fields[#fields + 1] = ARGV[7 + s]
      fields[#fields + 1] = entry
      kept[s] = member
    end
  end
end
redis.call('HSET', KEYS[1], unpack(fields))
return {2, best, redis.call('ZREVRANK', KEYS[3], kept[1]) + 1}
)lua";

// KEYS: board, the player (any key for the top). ARGV: id ('' for the top), limit, the player's
// member field. Answers {first rank, id, score, name, ...}, or {} when the player has no score.
constexpr const char* kWindow = R"lua(
local start = 0
local limit = tonumber(ARGV[2])
if ARGV[1] ~= '' then
  local mine = redis.call('HGET', KEYS[2], ARGV[3])
  if not mine then return {} end
  local r = redis.call('ZREVRANK', KEYS[1], string.sub(mine, string.find(mine, ' ', 1, true) + 1))
  local count = redis.call('ZCARD', KEYS[1])
  start = math.max(0, math.min(r - math.floor((limit - 1) / 2), count - limit))
end
local rows = redis.call('ZREVRANGE', KEYS[1], start, start + limit - 1, 'WITHSCORES')
local out = {start + 1}
for i = 1, #rows, 2 do
  local id = string.sub(rows[i], 18)
  out[#out + 1] = id
  out[#out + 1] = rows[i + 1]
  out[#out + 1] = redis.call('HGET', 'tremor:player:' .. id, 'name') or ''
end
return out
)lua";

// KEYS: board, player. ARGV: the player's member field. Answers {rank, score} or {}.
constexpr const char* kRank = R"lua(
local mine = redis.call('HGET', KEYS[2], ARGV[1])
if not mine then return {} end
local space = string.find(mine, ' ', 1, true)
return {redis.call('ZREVRANK', KEYS[1], string.sub(mine, space + 1)) + 1, string.sub(mine, 1, space - 1)}
)lua";

// KEYS: player. ARGV: name. Answers 1 when the player exists.
constexpr const char* kName = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('HSET', KEYS[1], 'name', ARGV[1])
return 1
)lua";

// A Lua script with its SHA-1, which EVALSHA names it by, worked out once.
struct Script {
  explicit Script(const char* text) : body(text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
    char hex[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    sha1 = hex;
  }
  const char* body;
  std::string sha1;
};

const Script kPostScript(kPost), kWindowScript(kWindow), kRankScript(kRank), kNameScript(kName);

// The command that runs a script by its hash.
std::vector<std::string> evalsha(const Script& s, const std::vector<std::string>& keys,
                                 const std::vector<std::string>& args) {
  std::vector<std::string> call{"EVALSHA", s.sha1, std::to_string(keys.size())};
  call.insert(call.end(), keys.begin(), keys.end());
  call.insert(call.end(), args.begin(), args.end());
  return call;
}

std::string text(const redisReply* r) {
  return r->str ? std::string(r->str, r->len) : std::string();
}

int64_t integer(const redisReply* r) {
  if (r->type == REDIS_REPLY_INTEGER) return r->integer;
  if (r->type == REDIS_REPLY_STRING) return std::stoll(text(r));
  throw StoreError("redis: expected a number");
}

}  // namespace

// A command waiting for the next round trip. Its thread sleeps until it is `done` or it is woken
// to send the next batch; each call is woken on its own, so that a batch wakes only its callers.
struct RedisStore::Call {
  std::vector<std::string> args;
  const char* scriptText = nullptr;  // the script an EVALSHA names, sent instead if Redis lacks it
  Reply reply;
  std::string error;  // set instead of `reply` when the connection failed
  bool done = false;
  std::condition_variable wake;
};

RedisStore::RedisStore(std::string host, int port) : host_(std::move(host)), port_(port) {
  command({"PING"});
}

RedisStore::~RedisStore() {
  if (connection_) redisFree(connection_);
}

redisContext* RedisStore::connect() const {
  const timeval wait{2, 0};
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, wait);
  if (!c) throw StoreError("redis: out of memory");
  if (c->err) {
    const std::string why = c->errstr;
    redisFree(c);
    throw StoreError("redis: cannot connect to " + host_ + ":" + std::to_string(port_) + ": " + why);
  }
  redisSetTimeout(c, wait);
  return c;
}

void RedisStore::send(Call& call) {
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&call);
  while (!call.done) {
    if (sending_) {
      call.wake.wait(lock);
      continue;
    }
    sending_ = true;
    std::vector<Call*> batch;
    batch.swap(queue_);
    lock.unlock();
    try {
      sendBatch(batch);
    } catch (const std::exception& e) {
      // A batch cut short leaves the connection midway through a command: start afresh.
      if (connection_) redisFree(connection_);
      connection_ = nullptr;
      for (Call* c : batch)
        if (!c->reply) c->error = e.what();
    }
    lock.lock();
    sending_ = false;
    // Woken under the lock: a caller that sees `done` returns, and its call with it.
    for (Call* c : batch) {
      c->done = true;
      c->wake.notify_one();
    }
    if (!queue_.empty()) queue_.front()->wake.notify_one();
  }
}

void RedisStore::sendBatch(const std::vector<Call*>& batch) {
  if (!connection_) connection_ = connect();
  // Writes the calls as one pipeline and reads their answers in order. When the connection fails,
  // the calls not yet answered fail, and the next batch connects afresh.
  const auto exchange = [this](const std::vector<Call*>& calls) {
    for (Call* c : calls) {
      std::vector<const char*> argv;
      std::vector<size_t> lengths;
      for (const std::string& a : c->args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
      }
      if (redisAppendCommandArgv(connection_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
          REDIS_OK)
        throw StoreError("redis: out of memory");
    }
    for (size_t i = 0; i < calls.size(); ++i) {
      void* r = nullptr;
      if (redisGetReply(connection_, &r) != REDIS_OK) {
        const std::string why = std::string("redis: ") + connection_->errstr;
        for (size_t k = i; k < calls.size(); ++k) calls[k]->error = why;
        redisFree(connection_);
        connection_ = nullptr;
        return false;
      }
      calls[i]->reply.reset(static_cast<redisReply*>(r));
    }
    return true;
  };
  if (!exchange(batch)) return;
  // Scripts that Redis does not know (it started afresh, or its scripts were flushed) go once more
  // with their text, which Redis then keeps.
  std::vector<Call*> unknown;
  for (Call* c : batch) {
    if (c->scriptText && c->reply->type == REDIS_REPLY_ERROR &&
        text(c->reply.get()).rfind("NOSCRIPT", 0) == 0) {
      c->args[0] = "EVAL";
      c->args[1] = c->scriptText;
      c->reply.reset();
      unknown.push_back(c);
    }
  }
  if (!unknown.empty()) exchange(unknown);
}

RedisStore::Reply RedisStore::command(std::vector<std::string> args, const char* scriptText) {
  Call call;
  call.args = std::move(args);
  call.scriptText = scriptText;
  send(call);
  if (!call.reply) throw StoreError(call.error);
  if (call.reply->type == REDIS_REPLY_ERROR) throw StoreError("redis: " + text(call.reply.get()));
  return std::move(call.reply);
}

void RedisStore::ReplyFree::operator()(redisReply* r) const {
  freeReplyObject(r);
}

bool RedisStore::addPlayer(const std::string& id, const std::string& tokenHash) {
  return command({"HSETNX", playerKey(id), "token", tokenHash})->integer == 1;
}

std::optional<std::string> RedisStore::tokenHash(const std::string& id) {
  const Reply r = command({"HGET", playerKey(id), "token"});
  if (r->type != REDIS_REPLY_STRING) return std::nullopt;
  return text(r.get());
}

bool RedisStore::setName(const std::string& id, const std::string& name) {
  return integer(command(evalsha(kNameScript, {playerKey(id)}, {name}), kNameScript.body).get()) == 1;
}

PostResult RedisStore::post(const std::string& board, const std::string& id, const std::string& tokenHash,
                            int64_t score, int64_t now, const GainRule& rule) {
  std::vector<std::string> keys{playerKey(id), "tremor:seq"};
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.17g", rule.minQuakeSeconds);
  std::vector<std::string> args{
      id,        std::to_string(score), std::to_string(now), std::to_string(rule.gainPerQuake), seconds,
      tokenHash, "best:" + board};
  for (const Span span : {Span::All, Span::Day, Span::Week}) {
    keys.push_back(boardKey(board, span, periodOf(span, now)));
    args.push_back(memberField(board, span, periodOf(span, now)));
  }
  const Reply r = command(evalsha(kPostScript, keys, args), kPostScript.body);
  if (r->type != REDIS_REPLY_ARRAY || r->elements < 1) throw StoreError("redis: unexpected answer to a post");
  const int64_t status = integer(r->element[0]);
  if (status == 0) return {PostResult::Status::UnknownPlayer};
  if (status == 1) return {PostResult::Status::Implausible, integer(r->element[1])};
  return {PostResult::Status::Stored, integer(r->element[1]), integer(r->element[2])};
}

namespace {

std::vector<Entry> windowOf(const redisReply* r) {
  std::vector<Entry> out;
  if (r->type != REDIS_REPLY_ARRAY || r->elements == 0) return out;
  int64_t rank = integer(r->element[0]);
  for (size_t i = 1; i + 2 < r->elements; i += 3)
    out.push_back({rank++, text(r->element[i]), text(r->element[i + 2]), integer(r->element[i + 1])});
  return out;
}

}  // namespace

std::vector<Entry> RedisStore::top(const std::string& board, Span span, int64_t period, int limit) {
  return windowOf(command(evalsha(kWindowScript, {boardKey(board, span, period), playerKey("")},
                                  {"", std::to_string(limit), ""}),
                          kWindowScript.body)
                      .get());
}

std::vector<Entry> RedisStore::around(const std::string& board, const std::string& id, Span span,
                                      int64_t period, int limit) {
  return windowOf(command(evalsha(kWindowScript, {boardKey(board, span, period), playerKey(id)},
                                  {id, std::to_string(limit), memberField(board, span, period)}),
                          kWindowScript.body)
                      .get());
}

std::optional<Entry> RedisStore::rank(const std::string& board, const std::string& id, Span span,
                                      int64_t period) {
  const Reply r = command(evalsha(kRankScript, {boardKey(board, span, period), playerKey(id)},
                                  {memberField(board, span, period)}),
                          kRankScript.body);
  if (r->type != REDIS_REPLY_ARRAY || r->elements < 2) return std::nullopt;
  return Entry{integer(r->element[0]), id, "", integer(r->element[1])};
}

}  // namespace scores
