// Rank reads at the score server's stores on a board of 1,000,000 players: the best, the middle and
// the last player, in SQLite (the counts of the higher score bands and a count over the rank index
// within the player's band) and in Redis (ZREVRANK in a script,
// against a redis-server of its own on a free loopback port).
#include <benchmark/benchmark.h>
#include <hiredis/hiredis.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "server/redis_store.h"
#include "server/sqlite_store.h"
#include "tests/server/server_process.h"

namespace {

constexpr int kPlayers = 1000000;
constexpr const char* kBoard = "bench";

// Player i has score i / 3 (three players on each score) and reached it at i.
std::string idOf(int i) {
  char id[17];
  std::snprintf(id, sizeof id, "%016x", i);
  return id;
}

scores::SqliteStore& sqliteBoard() {
  static const std::string file =
      (std::filesystem::temp_directory_path() / "tremor-scores-bench.db").string();
  static std::unique_ptr<scores::SqliteStore> store = [] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    auto made = std::make_unique<scores::SqliteStore>(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* add = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scores VALUES(?1, 0, 0, ?2, ?3, ?4, 0)", -1, &add, nullptr);
    for (int i = 0; i < kPlayers; ++i) {
      const std::string id = idOf(i);
      sqlite3_bind_text(add, 1, kBoard, -1, SQLITE_STATIC);
      sqlite3_bind_text(add, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(add, 3, i / 3);
      sqlite3_bind_int64(add, 4, i);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    sqlite3_exec(db,
                 "INSERT INTO score_bands SELECT board, span, period, score >> 10, count(*) FROM scores"
                 " GROUP BY board, span, period, score >> 10; COMMIT; ANALYZE;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made;
  }();
  return *store;
}

struct RedisBoard {
  testserver::RedisServer server;
  std::unique_ptr<scores::RedisStore> store;
  RedisBoard() {
    redisContext* c = redisConnect("127.0.0.1", server.port);
    const std::string board = std::string("tremor:board:") + kBoard + ":0:0";
    const std::string field = std::string("member:") + kBoard + ":0:0";
    for (int i = 0; i < kPlayers; ++i) {
      const std::string id = idOf(i);
      char member[64];
      std::snprintf(member, sizeof member, "%016lld:%s", 9007199254740992LL - (i + 1), id.c_str());
      redisAppendCommand(c, "ZADD %s %d %s", board.c_str(), i / 3, member);
      char entry[96];
      std::snprintf(entry, sizeof entry, "%d %s", i / 3, member);
      redisAppendCommand(c, "HSET tremor:player:%s %s %s", id.c_str(), field.c_str(), entry);
      if (i % 10000 == 9999 || i == kPlayers - 1) {
        for (int k = 0; k < 2 * (i % 10000 + 1); ++k) {
          void* reply = nullptr;
          redisGetReply(c, &reply);
          freeReplyObject(reply);
        }
      }
    }
    redisFree(c);
    store = std::make_unique<scores::RedisStore>("127.0.0.1", server.port);
  }
};

RedisBoard& redisBoard() {
  static RedisBoard board;
  return board;
}

// Arg: the player, 0 the first on the board (rank 1,000,000), kPlayers - 1 the best.
void rankRead(benchmark::State& state, scores::Store& store) {
  const std::string id = idOf(static_cast<int>(state.range(0)));
  int64_t rank = 0;
  for (auto _ : state) rank = store.rank(kBoard, id, scores::Span::All, 0)->rank;
  state.counters["rank"] = static_cast<double>(rank);
}

void BM_SqliteRankRead(benchmark::State& state) {
  rankRead(state, sqliteBoard());
}
void BM_RedisRankRead(benchmark::State& state) {
  rankRead(state, *redisBoard().store);
}

BENCHMARK(BM_SqliteRankRead)->Arg(kPlayers - 1)->Arg(kPlayers / 2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedisRankRead)->Arg(kPlayers - 1)->Arg(kPlayers / 2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
